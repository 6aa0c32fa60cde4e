#include "printing/SellerMemo.h"

namespace oa {

QString PrintedMemoText(const QString& memo, const QString& carrier, const QString& waybill_number) {
    return memo + QStringLiteral("     已打印：") + carrier + QLatin1Char(' ') + waybill_number;
}

MemoAnswer UpdateMemoAfterPrint(Marketplace& market, const QString& order_number, const QString& memo,
                                const QString& carrier, const QString& waybill_number,
                                const std::function<void()>& ask_login) {
    const QString text = PrintedMemoText(memo, carrier, waybill_number);
    const QString flag = market.Traits().memo_flags ? QStringLiteral("3") : QString();
    const MemoAnswer answer = market.SetSellerMemo(order_number, flag, text);
    if (answer == MemoAnswer::kNotLoggedIn) {
        if (ask_login) ask_login();
        market.SetSellerMemo(order_number, flag, text);  // once more at once; its answer is not looked at
    }
    return answer;
}

}  // namespace oa
