#pragma once

#include <QObject>

#include "gui/platform/BrowserWindows.h"

namespace oa {

class SharedCookieJar;

// Keeps the embedded browser's cookie store and the HTTP transports' jar in step, both ways.
class BrowserCookieBridge : public QObject {
    Q_OBJECT
  public:
    explicit BrowserCookieBridge(SharedCookieJar& jar, QObject* parent = nullptr);

    // What the browser is made with: its store's changes go into the jar.
    BrowserCookieHooks Hooks() const;
    // From now on the jar's cookies go into the browser's store, those it holds already first.
    void Attach(BrowserWindows& browser);

  private:
    SharedCookieJar& jar_;
};

}  // namespace oa
