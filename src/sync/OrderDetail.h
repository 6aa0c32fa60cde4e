#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace oa {

class OpenApiClient;
class OrderStore;
class TokenService;
struct UserContext;

// What the order detail call adds to an order: five fields, in this order.
struct OrderDetail {
    QString message;         // buyerFeedback
    QString memo;            // the seller's own remark
    QString buyer_mobile;    // buyerMobile
    QString buyer_phone;     // buyerPhone
    QString status;          // the refund state when one is running, else waiting when any line waits, else
                             // the first line's state
    bool memo_known = true;  // false when the answer held no remarks: a stored memo then stays

    // Empty status means the detail could not be read: nothing of it may overwrite stored values.
    bool Fetched() const { return !status.isEmpty(); }
    // The memo to store: null when the answer held no remarks, so the stored one stays.
    QVariant MemoValue() const { return memo_known ? QVariant(memo) : QVariant(); }
    // message|memo|mobile|phone|status|
    QString ToText() const;
};

// Reads the detail answer as JSON, so a "|" or a quote inside a message cannot shift the fields.
// Line breaks (real or escaped) in texts become single spaces.
OrderDetail ParseOrderDetail(const QString& answer, const QString& seller_member_id);

// FetchOrderDetail: the detail of one order, after making sure the token is fresh (10 hours).
OrderDetail FetchOrderDetail(OpenApiClient& api, TokenService& tokens, UserContext& user,
                             const QString& order_id);

// The details of several orders, at most `parallelism` calls at once; in the order of the numbers.
QList<OrderDetail> FetchOrderDetails(OpenApiClient& api, TokenService& tokens, UserContext& user,
                                     const QStringList& order_ids, int parallelism);

// ReloadRemarks against the store: a finished order's row is deleted, another's message, memo and status
// are updated. A detail that could not be fetched changes nothing.
enum class ReloadOutcome { kUpdated, kDeleted, kDeleteFailed, kSaveFailed, kNotFetched };
ReloadOutcome ApplyReloadedRemarks(OrderStore& store, qint64 row_id, const OrderDetail& detail);
// The message the detail panel shows for an outcome, with its title; empty text for none.
QString ReloadOutcomeMessage(ReloadOutcome outcome, QString* title);

}  // namespace oa
