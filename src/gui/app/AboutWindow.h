#pragma once

#include <QDialog>

namespace oa {

class AppSession;

// "关于": the product artwork, the version and the vendor's web site.
class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    explicit AboutWindow(AppSession& session, QWidget* parent = nullptr);
};

}  // namespace oa
