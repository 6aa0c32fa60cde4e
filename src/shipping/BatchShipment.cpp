#include "shipping/BatchShipment.h"

#include <algorithm>

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "common/TextCodec.h"
#include "config/AtomicFile.h"
#include "config/CarrierFile.h"
#include "config/RunDirectory.h"
#include "orders/OrderEdits.h"
#include "orders/OrderStatus.h"
#include "platform/Json.h"
#include "platform/OpenApi.h"
#include "platform/TokenService.h"
#include "platform/UserContext.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

const QString kApi = QStringLiteral("trade.logisticsOrder.sendGoodsNoOnline");
constexpr double kTokenLimitHours = 10;

}  // namespace

ShipmentAnswer ReadShipmentAnswer(const QString& answer) {
    if (answer.isEmpty()) return {false, QStringLiteral("网络不通，平台没有回答")};
    const JsonNode root = JsonNode::Parse(answer);
    if (!root.IsObject()) return {false, QStringLiteral("平台的回答无法读取")};
    if (AnswerSucceeded(answer)) return {true, {}};
    const JsonNode result = root.Member("result");
    for (const JsonNode& node : {result.Member("message"), result.Member("errorMessage"),
                                 root.Member("error_message"), root.Member("message")}) {
        if (node.IsValid() && !node.Text().isEmpty() && node.Text() != QLatin1String("0"))
            return {false, node.Text()};
    }
    return {false, QStringLiteral("平台拒绝发货")};
}

ParamList ShipmentParams(const ShipmentOrder& order, const QString& carrier_id, const UserContext& user,
                         const QDateTime& now) {
    QString line_ids = order.line_ids;
    const QString sent = DateTimeText(now);
    return {{QStringLiteral("orderId"), order.order_number},
            {QStringLiteral("memberId"), user.member_id},
            {QStringLiteral("fromMemberId"), user.member_id},
            {QStringLiteral("toMemberId"), order.buyer},
            {QStringLiteral("operatorIp"), user.public_ip},
            {QStringLiteral("Remarks"), QString()},
            {QStringLiteral("sendGoodsType"),
             carrier_id == QLatin1String("8") ? QStringLiteral("2") : QStringLiteral("0")},
            {QStringLiteral("logisticsCompanyId"), carrier_id},
            {QStringLiteral("orderEntryIds"), line_ids.replace(QLatin1Char(';'), QLatin1Char(','))},
            {QStringLiteral("logisticsBillNo"), order.waybill_number},
            {QStringLiteral("gmtSystemSend"), sent},
            {QStringLiteral("gmtLogisticsCompanySend"), sent},
            {QStringLiteral("access_token"), user.access_token}};
}

QString ShipmentProgress::Text() const {
    return QStringLiteral("发送完成%1条，成功%2条，失败%3条").arg(done).arg(successes).arg(failures);
}

void BatchShipment::Run(const QList<ShipmentOrder>& all_orders,
                        const std::function<void(const ShipmentProgress&)>& progress) {
    // What the store holds as shipped is not sent again: the platform would refuse it, and its refusals
    // would bury the log of the orders that matter.
    already_shipped_.clear();
    QList<ShipmentOrder> orders;
    for (const ShipmentOrder& order : all_orders) {
        RecordCursor row = c_.store.Query(QStringLiteral("SELECT 订单状态 FROM 订单详表 WHERE 订单号=?"),
                                          {order.order_number});
        const OrderListId list =
            row.Next() ? ListForStatus(row.Text(QStringLiteral("订单状态"))) : OrderListId::kWaiting;
        row.Close();
        if (list == OrderListId::kShipped || list == OrderListId::kSucceeded) {
            already_shipped_.append(order.order_number);
        } else {
            orders.append(order);
        }
    }
    progress_ = {};
    progress_.total = static_cast<int>(orders.size());
    failures_ = QStringList(orders.size());
    unsaved_.clear();
    if (orders.isEmpty()) return;
    c_.tokens.EnsureFreshToken(c_.user, kTokenLimitHours);
    const CarrierFile carriers = CarrierFile::Load(c_.run_dir);
    const QDateTime shipped_day = c_.clock.Now().date().startOfDay();
    // Each call is made when a place in the pool frees, and carries that moment as its send time.
    qsizetype next = 0;
    const auto next_calls = [&](qsizetype count) {
        QList<OpenApiClient::Call> calls;
        for (; count > 0 && next < orders.size(); --count, ++next) {
            const ShipmentOrder& order = orders[next];
            calls.append({kApi, ShipmentParams(order, carriers.Value(order.carrier, QStringLiteral("id")),
                                               c_.user, c_.clock.Now())});
        }
        return calls;
    };
    const int parallelism = std::max(1, c_.parallelism);
    c_.api.CallOpenApiPool(c_.user.app_key, c_.user.app_secret, next_calls(parallelism), parallelism,
                           [&](qsizetype i, const QString& text) {
                               const ShipmentAnswer answer = ReadShipmentAnswer(text);
                               const ShipmentOrder& order = orders[i];
                               ++progress_.done;
                               if (answer.accepted) {
                                   ++progress_.successes;
                                   // Stored at once: a run cut short keeps every shipment the platform took.
                                   if (!SaveShipped(c_.store, order.order_number, shipped_day))
                                       unsaved_.append(order.order_number);
                               } else {
                                   ++progress_.failures;
                                   failures_[i] = QStringLiteral("订单号：") + order.order_number +
                                                  QStringLiteral("  快递单号：") + order.waybill_number +
                                                  QStringLiteral("  原因：") + answer.reason +
                                                  QStringLiteral("\r\n");
                               }
                               if (progress) progress(progress_);
                               return next_calls(1);
                           });
}

QString BatchShipment::AlreadyShippedText() const {
    if (already_shipped_.isEmpty()) return {};
    return QStringLiteral("%1条订单已经发货，没有再发：").arg(already_shipped_.size()) +
           already_shipped_.join(QStringLiteral("、"));
}

QString BatchShipment::FailureText() const {
    return failures_.join(QString());
}

bool BatchShipment::WriteLog() const {
    const QString failures = FailureText();
    if (failures.isEmpty()) return true;
    return WriteFileAtomically(c_.run_dir.ShipmentLog(),
                               EncodeGb18030(QString(QStringLiteral("发送失败：\r\n") + failures)));
}

}  // namespace oa
