#include "sync/OrderDetail.h"

#include "orders/OrderEdits.h"
#include "orders/OrderStatus.h"
#include "store/OrderStore.h"

namespace oa {

ReloadOutcome ApplyReloadedRemarks(OrderStore& store, qint64 row_id, const OrderDetail& detail) {
    if (!detail.Fetched()) return ReloadOutcome::kNotFetched;
    if (IsFinishedStatus(detail.status)) {
        return DeleteOrderRow(store, row_id) ? ReloadOutcome::kDeleted : ReloadOutcome::kDeleteFailed;
    }
    const bool saved = SaveRefreshedOrder(store, row_id, detail.status, detail.message, detail.MemoValue());
    return saved ? ReloadOutcome::kUpdated : ReloadOutcome::kSaveFailed;
}

QString ReloadOutcomeMessage(ReloadOutcome outcome, QString* title) {
    *title = QStringLiteral("提示");
    switch (outcome) {
        case ReloadOutcome::kUpdated:
            *title = QStringLiteral("成功");
            return QStringLiteral("重新下载订单备注--成功");
        case ReloadOutcome::kDeleted:
            return {};
        case ReloadOutcome::kDeleteFailed:
            return QStringLiteral("此订单已经退款成功，数据删除失败，请手工删除");
        case ReloadOutcome::kSaveFailed:
            return QStringLiteral("保存失败");
        case ReloadOutcome::kNotFetched:
            return QStringLiteral("订单详情下载失败，请检查网络后重试。");
    }
    return {};
}

}  // namespace oa
