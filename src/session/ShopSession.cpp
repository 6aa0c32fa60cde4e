#include "session/ShopSession.h"

#include <QFileInfo>

#include "common/Clock.h"
#include "config/AccountsFile.h"
#include "config/DownloadSettings.h"
#include "config/GlobalSettings.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "ewaybill/EwaybillAccount.h"
#include "market/alibaba/AlibabaMarketplace.h"
#include "orders/StationClaims.h"
#include "platform/HttpClient.h"
#include "platform/SharedCookieJar.h"
#include "platform/TokenService.h"
#include "platform/UserContext.h"
#include "printing/SellerMemo.h"
#include "printing/WaybillPrintSettings.h"
#include "refdata/CarrierListUpdate.h"
#include "session/ShopRouter.h"
#include "store/OrderStore.h"
#include "store/Schema.h"
#include "store/StoreChoice.h"
#include "store/StoreRetry.h"
#include "sync/HistoryDownload.h"

namespace oa {

struct ShopSession::ShopClient {
    UserContext user;
    // The shop's seller pages are logged in apart from the own shop's: a jar of their own, on the thread
    // of the session's own transport, where the memo calls run.
    std::unique_ptr<QNetworkAccessManager> web_network;
    SharedCookieJar* web_cookies = nullptr;  // owned by web_network
    std::unique_ptr<HttpClient> web_pages;
    std::unique_ptr<Marketplace> market;
};

namespace {

QString ClientKey(const QString& market, const QString& shop) {
    return market + QLatin1Char('\n') + shop;
}

QString DownloadFailure(const DownloadRun& run) {
    switch (run.result) {
        case OrderDownloader::Result::kFirstPageFailed:
            return QStringLiteral("授权已过期，请重新授权");
        case OrderDownloader::Result::kStoppedEarly:
            return QStringLiteral("下载中断，已下载的订单已保存，请稍后重新下载");
        case OrderDownloader::Result::kStoreFailed:
            return QStringLiteral("订单保存失败：") + run.store_error;
        default:
            return {};
    }
}

}  // namespace

QStringList DownloadRun::ShopFailures() const {
    QStringList failures;
    for (const ShopPart& part : shops)
        if (!part.failure.isEmpty()) failures.append(part.shop + QStringLiteral("：") + part.failure);
    return failures;
}

ShopSession::ShopSession(const RunDirectory& run_directory, const Endpoints& endpoint_set,
                         HttpClient& http_client, TokenService& token_service, UserContext& signed_in,
                         Clock& session_clock)
    : run_dir(run_directory),
      endpoints(endpoint_set),
      http(http_client),
      tokens(token_service),
      user(signed_in),
      clock(session_clock) {}

ShopSession::~ShopSession() = default;

Marketplace& ShopSession::Market() {
    if (!market_) market_ = std::make_unique<AlibabaMarketplace>(http, endpoints, tokens, user, run_dir);
    return *market_;
}

void ShopSession::UseMarketplace(std::unique_ptr<Marketplace> market) {
    market_ = std::move(market);
}

std::unique_ptr<OrderStore> ShopSession::OpenStore(QString* error) const {
    return OpenUserStore(run_dir, user.user_name, error);
}

QList<Shop> ShopSession::Shops(OrderStore& on) const {
    return LoadShops(on, user.user_name);
}

Marketplace* ShopSession::MarketOf(const QString& market, const QString& shop, QString* why) {
    if (shop.isEmpty()) return &Market();
    std::lock_guard lock(shops_mutex_);
    const QString key = ClientKey(market, shop);
    if (const auto it = clients_.find(key); it != clients_.end()) return it->second->market.get();
    const QString file = run_dir.ShopTokenIni(user.user_name);
    if (market != kAlibabaMarketplaceId) {
        if (why) *why = shop + QStringLiteral("：暂不支持这个平台的店铺");
        return nullptr;
    }
    const accounts_file::ShopGrant grant = accounts_file::ShopToken(file, shop);
    if (grant.refresh_token.isEmpty()) {
        if (why) *why = shop + QStringLiteral("：本机没有这个店铺的授权，请在店铺管理里重新授权");
        return nullptr;
    }
    auto client = std::make_unique<ShopClient>();
    // The application is the seller's; the login, tokens and member id are the shop's.
    client->user = user;
    client->user.user_name = shop;
    client->user.resource_owner = shop;
    client->user.member_id = grant.member_id;
    client->user.access_token = grant.access_token;
    client->user.access_token_time = grant.time;
    client->user.refresh_token = grant.refresh_token;
    client->user.shop_token_file = file;
    client->web_network = std::make_unique<QNetworkAccessManager>();
    client->web_cookies = new SharedCookieJar;
    client->web_network->setCookieJar(client->web_cookies);
    client->web_network->moveToThread(http.Network().thread());
    client->web_pages = std::make_unique<HttpClient>(*client->web_network, http.Notices(), http.Limits());
    client->market = std::make_unique<AlibabaMarketplace>(http, *client->web_pages, shop, endpoints, tokens,
                                                          client->user, run_dir);
    Marketplace* made = client->market.get();
    clients_.emplace(key, std::move(client));
    return made;
}

QString ShopSession::MarketOfShop(const QString& shop) const {
    if (store)
        for (const Shop& each : Shops(*store))
            if (each.key == shop) return each.market;
    return kAlibabaMarketplaceId;
}

SharedCookieJar* ShopSession::WebCookiesOf(const QString& shop, QString* why) {
    const QString market = MarketOfShop(shop);
    if (shop.isEmpty() || !MarketOf(market, shop, why)) return nullptr;
    std::lock_guard lock(shops_mutex_);
    return clients_.at(ClientKey(market, shop))->web_cookies;
}

QString ShopSession::MemoLoginText(const QString& shop) {
    Marketplace* of_shop = shop.isEmpty() ? nullptr : MarketOf(MarketOfShop(shop), shop, nullptr);
    return (of_shop ? *of_shop : Market()).MemoLoginText();
}

Marketplace& ShopSession::OrdersMarket(OrderStore& on) {
    if (!SeveralShops(Shops(on))) return Market();
    std::lock_guard lock(shops_mutex_);
    std::unique_ptr<Marketplace>& router = routers_[&on];
    if (!router) router = std::make_unique<ShopRouter>(*this, on);
    return *router;
}

bool ShopSession::Authorised(const Shop& shop) const {
    return shop.Own() ||
           !accounts_file::ShopToken(run_dir.ShopTokenIni(user.user_name), shop.key).refresh_token.isEmpty();
}

QString ShopSession::ShopAuthorizationUrl() const {
    return tokens.AuthorizationUrl(user);
}

bool ShopSession::AddShop(OrderStore& on, const Shop& shop, const QString& code, QString* error) {
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (shop.Own() || shop.market != kAlibabaMarketplaceId)
        return fail(QStringLiteral("暂不支持这个平台的店铺"));
    if (!IsIniSafeName(shop.key) || shop.key == user.user_name)
        return fail(QStringLiteral("店铺的登录名不能用：") + shop.key);
    const ExchangeResult exchanged = tokens.ExchangeCode(user, shop.key, code.trimmed());
    if (exchanged.outcome == ExchangeResult::Outcome::kOwnerMismatch)
        return fail(QStringLiteral("授权的账号不是店铺 %1，请用这个店铺的账号登录后授权").arg(shop.key));
    if (exchanged.outcome != ExchangeResult::Outcome::kOk) return fail(kTokenFailureText);
    const TokenGrant& grant = exchanged.grant;
    if (!accounts_file::SaveShopGrant(
            run_dir.ShopTokenIni(user.user_name), shop.key,
            {grant.access_token, grant.refresh_token, grant.member_id, clock.Now()}))
        return fail(QStringLiteral("无法保存店铺的授权：") + run_dir.ShopTokenIni(user.user_name));
    {
        // A client made before holds the old tokens.
        std::lock_guard lock(shops_mutex_);
        clients_.erase(ClientKey(shop.market, shop.key));
    }
    Shop saved = shop;
    if (saved.name.trimmed().isEmpty()) saved.name = shop.key;
    saved.state = ShopState::kActive;
    if (!SaveShop(on, saved, clock.Now()))
        return fail(QStringLiteral("店铺没有存进订单库：") + on.LastError());
    return true;
}

OrderDownloader::Context ShopSession::DownloadContext(OrderStore& on, Marketplace& market,
                                                      const QString& shop) {
    return {on,  market, run_dir, user.user_name, clock.Now(), DownloadSettings::Load(run_dir).parallelism,
            shop};
}

OrderDownloader::Context ShopSession::DownloadContext(OrderStore& on) {
    return DownloadContext(on, Market(), kOwnShop);
}

BatchShipment::Context ShopSession::ShipmentContext(OrderStore& on) {
    return {
        on, OrdersMarket(on), run_dir, user.user_name, clock, ShipmentSettings::Load(run_dir).parallelism};
}

PackingBench::Context ShopSession::BenchContext(OrderStore& on, bool check_items, bool online) {
    return {on, LoadStation(run_dir, user.user_name), clock, check_items,
            online ? &OrdersMarket(on) : nullptr};
}

DownloadRun ShopSession::Download(OrderStore& on, bool forced, const DownloadProgress& progress,
                                  const QString& only_shop) {
    const QList<Shop> shops = Shops(on);
    QList<Shop> chosen;
    if (!only_shop.isEmpty()) {
        const std::optional<Shop> shop = FindShop(shops, only_shop);
        if (!shop) {
            DownloadRun run;
            run.result = OrderDownloader::Result::kFirstPageFailed;
            run.last_phase = QStringLiteral("没有这个店铺：") + only_shop;
            run.shops.append({only_shop, run.result, 0, QStringLiteral("没有这个店铺")});
            return run;
        }
        chosen.append(*shop);
    } else {
        chosen = ActiveShops(shops);
    }
    // A seller with one shop sees the download as it always was.
    if (!SeveralShops(shops) && chosen.size() == 1 && chosen.first().Own())
        return DownloadShop(on, Market(), kOwnShop, forced, progress);
    DownloadRun all;
    bool failed = false;
    for (const Shop& shop : chosen) {
        DownloadProgress named = progress;
        named.phase = [&progress, &shop](const QString& text) {
            if (progress.phase) progress.phase(shop.name + QStringLiteral("：") + text);
        };
        QString why;
        DownloadRun run;
        if (Marketplace* market = MarketOf(shop.market, shop.key, &why)) {
            run = DownloadShop(on, *market, shop.key, forced, named);
        } else {
            run.result = OrderDownloader::Result::kFirstPageFailed;
            run.last_phase = why;
        }
        QString failure = run.Ok() ? QString() : DownloadFailure(run);
        if (!why.isEmpty()) failure = why.section(QStringLiteral("："), 1);
        all.shops.append({shop.name, run.result, run.stored, failure});
        all.stored += run.stored;
        all.unstorable += run.unstorable;
        all.renewed = all.renewed || run.renewed;
        if (!failed) {
            all.result = run.result;
            all.transport = run.transport;
            all.store_error = run.store_error;
            failed = !run.Ok();
        }
    }
    const QStringList failures = all.ShopFailures();
    all.last_phase = failures.isEmpty() ? QStringLiteral("下载完成") : failures.join(QStringLiteral("\r\n"));
    if (progress.phase && !failures.isEmpty()) progress.phase(all.last_phase);
    return all;
}

DownloadRun ShopSession::DownloadShop(OrderStore& on, Marketplace& market, const QString& shop, bool forced,
                                      const DownloadProgress& progress) {
    OrderDownloader downloader(DownloadContext(on, market, shop));
    DownloadRun run;
    DownloadProgress watched = progress;
    watched.phase = [&run, &progress](const QString& text) {
        run.last_phase = text.trimmed();
        if (progress.phase) progress.phase(text);
    };
    run.result = downloader.RunRenewing(forced, watched, &run.renewed);
    run.stored = downloader.StoredCount();
    run.unstorable = downloader.Unstorable();
    run.store_error = downloader.StoreError();
    run.transport = http.LastFailure();
    return run;
}

UserStoreImport ShopSession::ImportUserStore(OrderStore& on, const QString& other_user, const QString& name,
                                             const std::function<void(qint64, qint64)>& progress) {
    UserStoreImport taken;
    const QString path = run_dir.UserDatabase(other_user);
    if (other_user == user.user_name || path.isEmpty() || !QFileInfo::exists(path)) {
        taken.error = QStringLiteral("本机没有这个用户的订单库：") + other_user;
        return taken;
    }
    const auto count = [&on, &other_user](qint64* orders) {
        RecordCursor row = on.Query(QStringLiteral("SELECT COUNT(*) FROM 订单详表 WHERE 平台=? AND 店铺=?"),
                                    {kFirstMarketplace, other_user});
        if (!row.Next()) return false;
        *orders = row.ValueAt(0).toLongLong();
        return true;
    };
    if (!count(&taken.before)) {
        taken.error = StoreFailureText(on);
        return taken;
    }
    std::unique_ptr<OrderStore> source = OrderStore::Open(path, &taken.error);
    if (!source) return taken;
    // The shop first: its orders never stand in the store without a shop naming them.
    if (!FindShop(Shops(on), other_user)) {
        const Shop shop{
            kFirstMarketplace, other_user, name.isEmpty() ? other_user : name, {}, ShopState::kActive};
        if (!SaveShop(on, shop, clock.Now())) {
            taken.error = StoreFailureText(on);
            return taken;
        }
    }
    taken.copy = CopyStore(*source, on, progress, other_user);
    if (!count(&taken.after)) {
        taken.error = StoreFailureText(on);
        return taken;
    }
    taken.ok = taken.copy.ok;
    taken.error = taken.copy.error;
    return taken;
}

HistoryRun ShopSession::History(OrderStore& on, const QString& shop_name, int months,
                                const DownloadProgress& progress) {
    HistoryRun history;
    const std::optional<Shop> shop = FindShop(Shops(on), shop_name);
    if (!shop) {
        history.failure = QStringLiteral("没有这个店铺：") + shop_name;
        return history;
    }
    if (months < 1 || months > kMaxHistoryMonths) {
        history.failure = QStringLiteral("历史订单最多下载 %1 个月").arg(kMaxHistoryMonths);
        return history;
    }
    // The waiting orders first: stored after them, the history's newer payments cannot move the next
    // download's start past a waiting order not yet downloaded.
    const DownloadRun waiting = Download(on, false, progress, shop->Own() ? user.user_name : shop->key);
    if (!waiting.Ok()) {
        history.failure =
            QStringLiteral("待发货订单没有下载成功，历史订单没有下载：") +
            (waiting.ShopFailures().isEmpty() ? waiting.last_phase
                                              : waiting.ShopFailures().join(QStringLiteral("；")));
        return history;
    }
    QString why;
    Marketplace* market = MarketOf(shop->market, shop->key, &why);
    if (!market) {
        history.failure = why;
        return history;
    }
    HistoryDownloader downloader(DownloadContext(on, *market, shop->key));
    const HistoryDownloader::Result result = downloader.Run(clock.Now().addMonths(-months), progress);
    history.stored = downloader.StoredCount();
    history.unstorable = downloader.Unstorable();
    history.ok = result == HistoryDownloader::Result::kDone;
    switch (result) {
        case HistoryDownloader::Result::kDone:
            break;
        case HistoryDownloader::Result::kFirstPageFailed:
            history.failure = QStringLiteral("平台没有回答历史订单的查询，请稍后再试");
            break;
        case HistoryDownloader::Result::kStoppedEarly:
            history.failure = QStringLiteral("下载中断，已下载的历史订单已保存，请稍后重新下载");
            break;
        case HistoryDownloader::Result::kStoreFailed:
            history.failure = QStringLiteral("历史订单保存失败：") + downloader.StoreError();
            break;
    }
    return history;
}

RefundRun ShopSession::Refunds(OrderStore& on, const QList<RefundDownloader::Row>& rows,
                               const DownloadProgress& progress) {
    RefundRun run;
    run.removed = RefundDownloader(DownloadContext(on, OrdersMarket(on), kOwnShop)).Recheck(rows, progress);
    // Each active shop's shipped orders under its own authorisation; a shop this computer cannot reach is
    // left for its next run.
    bool first = true;
    for (const Shop& shop : ActiveShops(Shops(on))) {
        Marketplace* market = MarketOf(shop.market, shop.key, nullptr);
        if (!market) continue;
        RefundDownloader downloader(DownloadContext(on, *market, shop.key));
        const RefundDownloader::Result result = downloader.Download(progress);
        run.stored += downloader.StoredCount();
        if (first || run.Ok()) {
            run.result = result;
            run.store_error = downloader.StoreError();
        }
        first = false;
    }
    // A refunded order's unshipped electronic waybill goes back to the carrier: neither wasted nor printed.
    EwaybillAccounts accounts(on, run_dir, user.user_name, http, endpoints, clock);
    run.kept = accounts.RecycleRefunded(&run.recycled);
    return run;
}

QString ShopSession::UpdateMemos(const QList<WaybillOrder>& printed, const MemoLogin& ask_login,
                                 const std::function<void(int, int)>& progress) {
    if (!WaybillPrintSettings::Load(run_dir, user.user_name).update_memo) return {};
    QStringList unanswered;
    const int count = static_cast<int>(printed.size());
    Marketplace& market = store ? OrdersMarket(*store) : Market();
    for (int i = 0; i < count; ++i) {
        const WaybillOrder& order = printed[i];
        const auto login = [&] {
            if (ask_login) ask_login(order.shop);
        };
        if (UpdateMemoAfterPrint(market, order.order_number, order.memo, order.carrier, order.waybill_number,
                                 login) == MemoAnswer::kNoAnswer)
            unanswered.append(order.order_number);
        if (progress) progress(i + 1, count);
    }
    if (unanswered.isEmpty()) return {};
    // As the detail panel says it: without an answer the memo may not be on the marketplace.
    QString text =
        QStringLiteral(
            "以下订单的卖家备注没有改上：没有收到平台的回答，请检查网络后在订单详情里重新上传。\r\n") +
        unanswered.join(QStringLiteral("\r\n"));
    if (!http.LastFailure().isEmpty()) text += QStringLiteral("\r\n") + http.LastFailure();
    return text;
}

CarrierUpdate ShopSession::UpdateCarriers() {
    return UpdateCarrierList(Market(), run_dir);
}

}  // namespace oa
