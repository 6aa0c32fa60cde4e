#pragma once

#include <QList>
#include <QString>

namespace oa {

// The columns of the order lists; every window reads an order row by these numbers.
enum class OrderColumn : int {
    kProductName = 0,
    kWaybillPrintState = 1,
    kDeliveryNotePrintState = 2,
    kBuyer = 3,
    kReceiver = 4,
    kPaidTime = 5,
    kShippedTime = 6,
    kQuantity = 7,
    kLineCount = 8,
    kTotal = 9,
    kFreight = 10,
    kTradeType = 11,
    kShippingMethod = 12,
    kCarrier = 13,
    kWaybillNumber = 14,
    kBuyerMessage = 15,
    kSellerMemo = 16,
    kOrderNumber = 17,
    kLineIds = 18,
    kLinePrices = 19,
    kLineQuantities = 20,
    kLineDiscounts = 21,
    kCustom1 = 22,
    kCustom2 = 23,
    kCustom3 = 24,
    kAttributes = 25,
    kBuyerPhone = 26,
    kBuyerMobile = 27,
    kBuyerAlipay = 28,
    kPictures = 29,
    kProductLink = 30,
    kSecondaryItemNumber = 31,
    kId = 32,
    kPicker = 33,   // "已发货" list only
    kChecker = 34,  // "已发货" list only
    kShop = 35,     // 店铺: shown last, and only while the seller works several shops
};

// The column's position in a list row.
constexpr int Col(OrderColumn column) {
    return static_cast<int>(column);
}

inline constexpr int kOrderColumnCount = Col(OrderColumn::kId) + 1;             // every list
inline constexpr int kShippedListColumnCount = Col(OrderColumn::kChecker) + 1;  // "超级列表框3"
inline constexpr int kListFieldCount = Col(OrderColumn::kShop) + 1;             // what a list row holds

// Everything about one list column, described once: the table in OrderColumns.cpp names each row's column,
// so its rows need not stand in the enum's order.
struct OrderColumnInfo {
    OrderColumn column;
    QString header;
    QString field;  // the 订单详表 column behind it; empty for a column never filled
    int designed_width;
    bool centred = false;
    // How a header click sorts the column: 1 text, 2 date-times, 3 integers, 4 decimals.
    int sort_kind = 1;
};

// The description of column 0..35.
const OrderColumnInfo& OrderColumnAt(int column);

}  // namespace oa
