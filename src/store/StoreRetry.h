#pragma once

#include <QString>
#include <functional>

namespace oa {

class OrderStore;

// How long work on the store waits for a lost database before it reports, and how often a deadlock is tried
// again. The write-back after a print or a shipment waits a minute by default (设置: 数据库等待秒).
struct StoreWait {
    int seconds = 60;
    int deadlock_tries = 5;
};

// Runs work (one whole unit: a transaction, or one write) until it succeeds. A transient failure
// (OrderStore::LastFailureTransient: the connection lost, a deadlock, a lock wait time-out) is tried again
// with growing pauses (0.2 s doubling to 5 s) until wait.seconds have passed, a deadlock at most
// wait.deadlock_tries times; any other failure ends it at once. False with the reason in Chinese, the
// database's own text after it.
bool RetryStoreWork(OrderStore& store, const StoreWait& wait, const std::function<bool()>& work,
                    QString* why = nullptr);

// The store's last failure in Chinese with the database's text after it.
QString StoreFailureText(const OrderStore& store);

}  // namespace oa
