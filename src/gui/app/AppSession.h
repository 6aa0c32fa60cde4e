#pragma once

#include <QNetworkAccessManager>
#include <QUrl>
#include <functional>
#include <memory>

#include "app/UserContext.h"
#include "common/Clock.h"
#include "config/Endpoints.h"
#include "config/RunDirectory.h"
#include "gui/app/MessageBoxes.h"

namespace oa {

// The process-wide objects. The program entry owns one and hands it to the windows it opens; nothing
// of it is global, so a test builds its own with a fixed clock and an answering message box helper.
struct AppSession {
    RunDirectory run_dir;
    Endpoints endpoints;
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
    MessageBoxes message_boxes;
    UserContext user;
    QList<BannerAd> banner_ads;
    QNetworkAccessManager network;
    // Opens a web address in the default browser.
    std::function<void(const QUrl&)> open_url;
};

}  // namespace oa
