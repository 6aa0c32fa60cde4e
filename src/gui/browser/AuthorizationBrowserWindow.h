#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QWebEngineProfile;
class QWebEngineView;

namespace oa {

// "网络授权": the platform's authorisation page in an embedded browser. It watches every navigation for
// the address that carries the code, keeps the code and closes.
class AuthorizationBrowserWindow : public QDialog {
    Q_OBJECT
  public:
    using CodeOf = std::function<std::optional<QString>(const QUrl&)>;
    AuthorizationBrowserWindow(QWebEngineProfile& profile, const QString& authorization_url, CodeOf code_of,
                               QWidget* parent = nullptr);

    // The captured code; empty when the window was closed without one.
    const QString& Code() const { return code_; }

  private:
    void Watch(const QUrl& address);

    CodeOf code_of_;
    QString code_;
};

}  // namespace oa
