#pragma once

#include <QObject>

class QWebEngineProfile;

namespace oa {

class SharedCookieJar;

// Keeps the embedded browser's cookie store and the HTTP transports' jar in step, both ways.
class BrowserCookieBridge : public QObject {
    Q_OBJECT
  public:
    BrowserCookieBridge(QWebEngineProfile& profile, SharedCookieJar& jar, QObject* parent = nullptr);
};

}  // namespace oa
