#pragma once

// A waybill print run as the waybill window and the command line make it, over orders stored in a store of
// the caller's (an order file or the shared store): the run directory with the bench's label, the orders
// waiting, and one WaybillJob run over every waiting order to OA-PDF until the queue has written the job.
#include <QApplication>
#include <QDir>
#include <QThread>
#include <cstdio>

#include "WaybillJob.h"
#include "common/Clock.h"
#include "config/RunDirectory.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderLists.h"
#include "printing/WaybillJob.h"
#include "printing/WaybillList.h"
#include "printing/report/ReportDocument.h"
#include "store/OrderStore.h"

namespace bench {

inline const QString kWaybillUser = QStringLiteral("seller");
inline const QString kWaybillTemplate = QStringLiteral("bench");

// Orders of the rows, numbered from first_number on.
inline QList<oa::WaybillOrder> WaybillOrders(const QList<WaybillRow>& rows, qint64 first_number = 0) {
    using namespace oa;
    QList<WaybillOrder> orders;
    for (int i = 0; i < rows.size(); ++i) {
        const WaybillRow& row = rows[i];
        WaybillOrder order;
        order.id = i + 1;
        order.order_number = QStringLiteral("23010000%1").arg(first_number + i + 1);
        order.buyer = QStringLiteral("buyer%1").arg(i);
        order.receiver = row.name + QStringLiteral(", ") + row.phone + QStringLiteral(", , ") + row.address +
                         QStringLiteral("(310012)");
        order.merge_key = MergeKey(order.buyer, order.receiver);
        order.product_names = QStringLiteral("B%1 + A%1").arg(i);
        order.line_quantities = QStringLiteral("1 + 2");
        order.attributes = QStringLiteral("0|| + 红色 XL");
        order.quantity = QStringLiteral("3");
        orders.append(order);
    }
    return orders;
}

// The orders stored as paid an hour ago and waiting, unprinted.
inline bool AppendWaybillOrders(oa::OrderStore& store, const QList<oa::WaybillOrder>& orders,
                                QString* error) {
    using namespace oa;
    OrderStore::Transaction transaction(store);
    const QDateTime paid = QDateTime::currentDateTime().addSecs(-3600);
    for (const WaybillOrder& order : orders) {
        if (!store.Append(QStringLiteral("订单详表"),
                          {{QStringLiteral("订单号"), order.order_number},
                           {QStringLiteral("订单状态"), QStringLiteral("waitsellersend")},
                           {QStringLiteral("付款时间"), paid.addSecs(-order.id)},
                           {QStringLiteral("买家会员名"), order.buyer},
                           {QStringLiteral("收货人信息"), order.receiver},
                           {QStringLiteral("宝贝名称"), order.product_names},
                           {QStringLiteral("子数量"), order.line_quantities},
                           {QStringLiteral("宝贝属性"), order.attributes},
                           {QStringLiteral("数量"), order.quantity},
                           {QStringLiteral("快递单打印状态"), QStringLiteral("未打印")}})) {
            *error = store.LastError();
            return false;
        }
    }
    return transaction.Commit();
}

// A run directory laid from the program's share files, with the seller's folder and the bench's template.
inline bool PrepareWaybillRunDirectory(const QString& root, QString* error) {
    using namespace oa;
    const RunDirectory run_dir(root);
    return SeedRunDirectory(root, ShareDirectory(QApplication::applicationDirPath())) &&
           QDir().mkpath(run_dir.UserFolder(kWaybillUser)) &&
           WriteTemplateFile(run_dir.WaybillTemplate(kWaybillTemplate), WaybillLabel(), error);
}

inline QStringList JobFiles(const QString& print_dir) {
    return QDir(print_dir + QStringLiteral("/out")).entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
}

// One print of every waiting order of the store through the waybill job, to OA-PDF, until the queue has
// written the job's file.
inline bool PrintWaitingOrders(oa::OrderStore& store, const oa::RunDirectory& run_dir,
                               const QString& print_dir) {
    using namespace oa;
    const SystemClock clock;
    OrderLists lists;
    if (!lists.Fill(store, PaidSinceSql(), PaidSinceValues(clock.Now(), 30))) return false;
    const OrderListModel& waiting = lists.List(OrderListId::kWaiting);
    QList<WaybillOrder> orders;
    QStringList seen;
    for (int row = 0; row < waiting.rowCount(); ++row) {
        orders.append(WaybillOrder::FromRow(waiting, row));
        seen.append(waiting.Cell(row, OrderColumn::kWaybillPrintState));
    }
    WaybillChoices choices;
    choices.template_name = kWaybillTemplate;
    choices.printer = QStringLiteral("OA-PDF");
    choices.merge = false;
    choices.start = QStringLiteral("770000000000");
    const qsizetype jobs = JobFiles(print_dir).size();
    ReportDocument report;
    WaybillJob job(store, run_dir, kWaybillUser, clock);
    const WaybillRunResult run = job.Run(report, orders, seen, choices, PrintRunHooks{});
    if (!run.printed || run.positions.size() != orders.size()) {
        std::fprintf(stderr, "printing failed: %s\n", qPrintable(run.error));
        return false;
    }
    while (JobFiles(print_dir).size() == jobs) QThread::msleep(2);
    return true;
}

}  // namespace bench
