#pragma once

// The simulator's orders of the shipping and packing tests: order i of seller b2b-111 with one line, paid
// 100 minutes ago, in a status and, when given, a refund status.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

inline QString OrderNumber(int i) {
    return QString::number(qint64(2301000000000000) + i);
}

inline QJsonObject SeedOrder(int i, const QString& status = QStringLiteral("waitsellersend"),
                             const QString& refund = QString()) {
    QJsonObject order{
        {QStringLiteral("id"), qint64(2301000000000000) + i},
        {QStringLiteral("sellerMemberId"), QStringLiteral("b2b-111")},
        {QStringLiteral("status"), status},
        {QStringLiteral("buyerMemberId"), QStringLiteral("buyer%1").arg(i)},
        {QStringLiteral("paidMinutesAgo"), 100},
        {QStringLiteral("orderEntries"), QJsonArray{QJsonObject{{QStringLiteral("id"), 900000 + i},
                                                                {QStringLiteral("entryStatus"), status}}}}};
    if (!refund.isEmpty()) order.insert(QStringLiteral("refundStatus"), refund);
    return order;
}
