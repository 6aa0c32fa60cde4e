#pragma once

#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

namespace oa {

// Lays an embedded browser "超文本浏览框1" over the whole window, on the shared profile.
void FillWithBrowser(QWidget* window, QWebEngineView* browser, QWebEngineProfile& profile);

// The platform's seller work-bench in an embedded browser. A login here leaves cookies in the shared
// store, which authenticate the seller memo requests. Non-modal.
class PlatformLoginWindow : public QWidget {
    Q_OBJECT
  public:
    PlatformLoginWindow(QWebEngineProfile& profile, const QString& work_bench_url, QWidget* parent = nullptr);
};

}  // namespace oa
