#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <memory>

#include "cli/CliOutput.h"
#include "common/Clock.h"
#include "common/Notifier.h"
#include "config/Endpoints.h"
#include "config/RunDirectory.h"
#include "orders/OrderLists.h"
#include "platform/HttpClient.h"
#include "platform/TokenService.h"
#include "platform/UserContext.h"
#include "session/ShopSession.h"
#include "store/OrderStore.h"

namespace oa {

// What the command line says goes to standard error; results go to standard output.
class StderrNotifier : public Notifier {
  public:
    void Notify(const QString& text, const QString& title) override;
};

// One user's session without windows: the same run directory, settings, account check, tokens and store as
// the program's, so it may run while the window is open (the store's transactions and busy wait allow it).
class CliSession {
  public:
    CliSession(const RunDirectory& run_dir, const QString& user);

    // Logs in as the login window does: the account server checks the password (the given one, or the one
    // the user had the program remember), the application's credentials come from it, a stale token is
    // renewed, the user's store is opened. False with the reason.
    bool Open(const QString& password, QString* error);
    // The lists of the seven tabs over every order stored.
    bool FillLists(QString* error);

    RunDirectory run_dir;
    Endpoints endpoints;
    SystemClock clock;
    StderrNotifier notifier;
    QNetworkAccessManager network;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<TokenService> tokens;
    UserContext user;
    ShopSession shop;
    std::unique_ptr<OrderStore>& store = shop.store;
    OrderLists lists;
    CliOutput output;
};

}  // namespace oa
