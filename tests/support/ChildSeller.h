#pragma once

// The test seller in a process of its own (so a test can kill it at any moment): the run directory and the
// simulator's gateway from the command line, and everything a platform job needs.
#include <QCoreApplication>

#include "market/alibaba/AlibabaMarketplace.h"
#include "store/OrderStore.h"
#include "support/PlatformClient.h"

struct ChildSeller {
    oa::RunDirectory run_dir;
    oa::Endpoints endpoints = oa::Endpoints::Defaults();
    oa::RecordingNotifier notifier;
    oa::SystemClock clock;
    QNetworkAccessManager network;
    oa::HttpClient http{network, notifier, 5000};
    oa::OpenApiClient api{http, endpoints};
    oa::TokenService tokens;
    oa::UserContext user;
    oa::AlibabaMarketplace market{http, endpoints, tokens, user, run_dir};
    std::unique_ptr<oa::OrderStore> store;

    // usage: PROGRAM RUN_DIR GATEWAY
    explicit ChildSeller(const QStringList& arguments)
        : run_dir(arguments.value(1)),
          tokens(http, endpoints, run_dir, clock, notifier),
          user(oa::TestSeller(QStringLiteral("seller1"), clock.Now())) {
        endpoints.gateway = arguments.value(2);
        QString error;
        if (arguments.size() == 3) store = oa::OrderStore::Open(run_dir.UserDatabase(user.user_name), &error);
    }
};
