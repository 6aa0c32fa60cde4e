#pragma once

#include <QObject>

#include "gui/platform/BrowserWindows.h"

namespace oa {

class SharedCookieJar;

// Keeps one of the embedded browser's cookie stores (the own shop's, or an added shop's by its key) and the
// HTTP transports' jar of that shop in step, both ways.
class BrowserCookieBridge : public QObject {
    Q_OBJECT
  public:
    BrowserCookieBridge(SharedCookieJar& jar, const QString& shop, QObject* parent = nullptr);

    // What the browser is made with: its store's changes go into the jar.
    BrowserCookieHooks Hooks() const;
    // From now on the jar's cookies go into the browser's store, those it holds already first.
    void Attach(BrowserWindows& browser);

  private:
    SharedCookieJar& jar_;
    QString shop_;
};

}  // namespace oa
