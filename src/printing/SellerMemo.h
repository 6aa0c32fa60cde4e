#pragma once

#include <QString>
#include <functional>

#include "market/Marketplace.h"

namespace oa {

// The memo text written after a waybill was printed: the memo, five blanks, "已打印：", carrier, waybill.
QString PrintedMemoText(const QString& memo, const QString& carrier, const QString& waybill_number);

// The memo step after printing one order's waybill, whatever printed it: the printed memo goes to the
// marketplace (flag 3 where it keeps flags); when it asks for a login (ask_login shows the marketplace's text
// and brings up its login), the same memo is sent once more. Returns the first answer's meaning.
MemoAnswer UpdateMemoAfterPrint(Marketplace& market, const QString& order_number, const QString& memo,
                                const QString& carrier, const QString& waybill_number,
                                const std::function<void()>& ask_login);

}  // namespace oa
