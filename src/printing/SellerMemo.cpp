#include "printing/SellerMemo.h"

#include "common/TextUtil.h"
#include "config/Endpoints.h"
#include "platform/HttpClient.h"

namespace oa {

QString PrintedMemoText(const QString& memo, const QString& carrier, const QString& waybill_number) {
    return memo + QStringLiteral("     已打印：") + carrier + QLatin1Char(' ') + waybill_number;
}

QString MemoRequestBody(const QString& order_number, const QString& flag, const QString& memo) {
    return QStringLiteral("tradeId=") + order_number + QStringLiteral("&remarkIcon=") + flag +
           QStringLiteral("&remark=") + PercentEncode(memo);
}

MemoAnswer ClassifyMemoAnswer(const QString& answer) {
    if (answer.contains(QLatin1String("true"))) return MemoAnswer::kDone;
    if (answer.contains(QLatin1String("false"))) return MemoAnswer::kNotLoggedIn;
    return MemoAnswer::kNoAnswer;
}

SellerMemoClient::SellerMemoClient(HttpClient& http, const Endpoints& endpoints)
    : http_(http), endpoints_(endpoints) {}

QString SellerMemoClient::MemoAddress() const {
    return endpoints_.trade_web + QStringLiteral("/order/ajax_order_memo.do?_input_charset=UTF-8");
}

QString SellerMemoClient::PlatformMemoUpdate(const QString& order_number, const QString& flag,
                                             const QString& memo) {
    return http_
        .WebPageAccess(MemoAddress(), 1, QString(), MemoRequestBody(order_number, flag, memo), QString(), 1)
        .text;
}

MemoAnswer SellerMemoClient::UpdateAfterPrint(const QString& order_number, const QString& memo,
                                              const QString& carrier, const QString& waybill_number,
                                              const std::function<void()>& ask_login) {
    const QString text = PrintedMemoText(memo, carrier, waybill_number);
    const QString flag = QStringLiteral("3");
    const MemoAnswer answer = ClassifyMemoAnswer(PlatformMemoUpdate(order_number, flag, text));
    if (answer == MemoAnswer::kNotLoggedIn) {
        if (ask_login) ask_login();
        PlatformMemoUpdate(order_number, flag, text);  // once more at once; its answer is not looked at
    }
    return answer;
}

}  // namespace oa
