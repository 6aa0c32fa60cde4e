#include "store/StoreRetry.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>

#include "store/OrderStore.h"

namespace oa {
namespace {

bool Deadlock(const QString& error) {
    return error.contains(QLatin1String("Deadlock")) || error.contains(QLatin1String("Lock wait timeout"));
}

}  // namespace

QString StoreFailureText(const OrderStore& store) {
    const QString error = store.LastError();
    if (Deadlock(error))
        return QStringLiteral("数据库忙（与其他电脑的操作互相等待），重试后仍未完成：") + error;
    if (store.LastFailureTransient()) return QStringLiteral("数据库连接不上，等待后仍未恢复：") + error;
    return QStringLiteral("数据库操作失败：") + error;
}

bool RetryStoreWork(OrderStore& store, const StoreWait& wait, const std::function<bool()>& work,
                    QString* why) {
    const QDeadlineTimer deadline(std::max(0, wait.seconds) * 1000LL);
    int pause_ms = 200;
    int deadlocks = 0;
    for (;;) {
        if (work()) return true;
        const bool deadlock = Deadlock(store.LastError());
        if (!store.LastFailureTransient() || deadline.hasExpired() ||
            (deadlock && ++deadlocks >= wait.deadlock_tries))
            break;
        // A plain pause, not an event loop: the work may run inside a network answer's handler, which must
        // not be entered again meanwhile.
        QThread::msleep(static_cast<unsigned long>(
            std::min<qint64>(pause_ms, std::max<qint64>(deadline.remainingTime(), 0))));
        pause_ms = std::min(pause_ms * 2, 5000);
    }
    if (why) *why = StoreFailureText(store);
    return false;
}

}  // namespace oa
