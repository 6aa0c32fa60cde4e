#pragma once

#include <QDateTime>
#include <QString>

#include "market/Marketplace.h"
#include "platform/ApiSignature.h"
#include "platform/OpenApi.h"

namespace oa {

class HttpClient;
class RunDirectory;
class TokenService;
struct Endpoints;
struct UserContext;

// A 1688 shop of the signed-in user: the open-API gateway for orders, shipments, carriers and products, and
// the seller web pages for the memo. The pages take the cookies of that shop's own web login: `web_pages`
// is the transport over the shop's own cookie jar, and `shop` names an added shop in what the seller is
// told (empty for the own shop).
class AlibabaMarketplace : public Marketplace {
  public:
    AlibabaMarketplace(HttpClient& http, const Endpoints& endpoints, TokenService& tokens, UserContext& user,
                       const RunDirectory& run_dir);
    AlibabaMarketplace(HttpClient& http, HttpClient& web_pages, const QString& shop,
                       const Endpoints& endpoints, TokenService& tokens, UserContext& user,
                       const RunDirectory& run_dir);

    const MarketplaceTraits& Traits() const override;
    bool RenewAuthorisation() override;
    PagesEnd Orders(const OrderQuery& query, int parallelism, const PageSink& sink) override;
    QList<OrderDetail> Details(const QStringList& order_numbers, int parallelism) override;
    void Ship(int parallelism, const NextShipment& next, const ShipmentAnswered& answered) override;
    CarrierList Carriers() override;
    ProductPage Products(int page) override;
    MemoAnswer SetSellerMemo(const QString& order_number, const QString& flag, const QString& memo) override;
    QString MemoLoginText() const override;

    // The memo page's address on the seller web pages.
    QString MemoAddress() const;
    // The gateway itself, for the calls the program makes of 1688 alone.
    OpenApiClient& Api() { return api_; }

  private:
    QString FreshToken();
    OpenApiClient::Call ListPageCall(const QString& token, const QString& status, int page,
                                     const QString& since) const;

    HttpClient& http_;
    HttpClient& web_pages_;
    QString shop_;
    const Endpoints& endpoints_;
    TokenService& tokens_;
    UserContext& user_;
    const RunDirectory& run_dir_;
    OpenApiClient api_;
};

// The marketplace id stored with every 1688 order.
inline const QString kAlibabaMarketplaceId = QStringLiteral("1688");

// The parameters of a shipment report in 1688's order; empty values are left out when the call is signed.
ParamList ShipmentParams(const ShipmentOrder& order, const QString& carrier_id, const UserContext& user,
                         const QDateTime& now);
// 1688's word on a shipment, read from the parsed answer by the rule of every call (AnswerSucceeded).
ShipmentAnswer ReadShipmentAnswer(const QString& answer);
// The carriers in the carrier list's answer; a failed call or an answer without the list is not ok.
CarrierList ReadCarrierList(const QString& answer);
// tradeId=…&remarkIcon=…&remark=<every UTF-8 byte of the memo as %XX>
QString MemoRequestBody(const QString& order_number, const QString& flag, const QString& memo);
// "true" in the answer is done, else "false" asks for the platform login; an answer with neither (no
// network, an error page) is no answer, and the seller must not believe the memo is on the platform.
MemoAnswer ClassifyMemoAnswer(const QString& answer);

inline const QString kMemoLoginNeededText = QStringLiteral(
    "修改卖家备注失败！请在弹出的网页框中登陆阿里账户，\r\n登陆成功后，关闭网页框并重新上传。");

}  // namespace oa
