#pragma once

#include <QDialog>

class QWebEngineProfile;
class QWebEngineView;

namespace oa {

// "网络授权": the platform's authorisation page in an embedded browser. It watches every navigation for
// the redirect that carries the code, keeps the code and closes.
class AuthorizationBrowserWindow : public QDialog {
    Q_OBJECT
  public:
    AuthorizationBrowserWindow(QWebEngineProfile& profile, const QString& authorization_url,
                               const QString& redirect_url, QWidget* parent = nullptr);

    // The captured code; empty when the window was closed without one.
    const QString& Code() const { return code_; }
    QWebEngineView* Browser() const { return browser_; }

  private:
    void Watch(const QUrl& address);

    QString redirect_url_;
    QString code_;
    QWebEngineView* browser_;
};

}  // namespace oa
