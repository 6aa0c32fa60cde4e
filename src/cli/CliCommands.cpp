#include "cli/CliCommands.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>

#include "cli/CliSession.h"
#include "config/DownloadSettings.h"
#include "config/ShortNameFile.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderColumns.h"
#include "orders/OrderEdits.h"
#include "orders/PrintClaim.h"
#include "orders/WaybillNumbers.h"
#include "printing/DeliveryList.h"
#include "printing/PickingList.h"
#include "printing/PictureCache.h"
#include "printing/SenderProfiles.h"
#include "printing/TableExport.h"
#include "printing/WaybillPrintSettings.h"
#include "printing/WaybillTemplates.h"
#include "printing/report/ReportDocument.h"
#include "shipping/BatchShipment.h"
#include "sync/RefundDownload.h"

namespace oa {

void Err(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

void Out(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

namespace {

const QList<QPair<QString, OrderListId>>& Tabs() {
    static const QList<QPair<QString, OrderListId>> tabs = {
        {QStringLiteral("waiting"), OrderListId::kWaiting},
        {QStringLiteral("refunding"), OrderListId::kRefunding},
        {QStringLiteral("shipped"), OrderListId::kShipped},
        {QStringLiteral("held"), OrderListId::kHeldBack},
        {QStringLiteral("succeeded"), OrderListId::kSucceeded},
        {QStringLiteral("closed"), OrderListId::kClosed},
        {QStringLiteral("partly"), OrderListId::kPartlyShipped}};
    return tabs;
}

// The list and its rows the selection names, in list order; false with the reason.
bool Select(CliSession& session, const OrderSelection& selection, OrderListModel** list, QList<int>* rows) {
    QString error;
    if (!session.FillLists(&error)) {
        Err(error);
        return false;
    }
    rows->clear();
    if (!selection.order_numbers.isEmpty()) {
        for (const QString& number : selection.order_numbers) {
            bool found = false;
            for (const auto& [name, id] : Tabs()) {
                OrderListModel& model = session.lists.List(id);
                for (int row = 0; row < model.rowCount() && !found; ++row) {
                    if (model.Cell(row, OrderColumn::kOrderNumber) != number) continue;
                    if (*list && *list != &model) {
                        Err(QStringLiteral("订单不在同一页：") + number);
                        return false;
                    }
                    *list = &model;
                    rows->append(row);
                    found = true;
                }
            }
            if (!found) {
                Err(QStringLiteral("没有这个订单：") + number);
                return false;
            }
        }
        return true;
    }
    for (const auto& [name, id] : Tabs()) {
        if (name != selection.tab) continue;
        *list = &session.lists.List(id);
        for (int row = 0; row < (*list)->rowCount(); ++row) rows->append(row);
        return true;
    }
    Err(QStringLiteral("没有这一页：") + selection.tab);
    return false;
}

bool PrintOn(ReportDocument& report, const QString& printer_name) {
    const QPrinterInfo target = QPrinterInfo::printerInfo(printer_name);
    if (target.isNull()) {
        Err(QStringLiteral("找不到打印机：") + printer_name);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(target.printerName());
    printer.setFullPage(true);
    printer.setDocName(QFileInfo(report.FilePath()).completeBaseName());
    if (!report.Render(printer)) {
        Err(QStringLiteral("打印失败：") + report.LastError());
        return false;
    }
    return true;
}

void SetSender(CliSession& session, ReportDocument& report) {
    const SenderProfiles senders(session.run_dir, session.user.user_name);
    for (const auto& [name, value] : SenderParameters(senders.Read(senders.DefaultName())))
        report.ParameterByName(name).AsString = value;
}

// Claims the orders for this run (see PrintClaim); those another station printed since the lists were read
// are left out and named. False when the store failed.
bool Claim(CliSession& session, bool waybill, OrderListModel& list, QList<int>& rows, const QString& flag,
           bool reprint, QList<PrintClaim>* claims, bool* skipped) {
    const int state = Col(waybill ? OrderColumn::kWaybillPrintState : OrderColumn::kDeliveryNotePrintState);
    if (!reprint) {
        // The reprint question, answered "skip the printed" for a job without anyone to ask.
        for (qsizetype k = rows.size() - 1; k >= 0; --k) {
            if (list.Cell(rows[k], state) == kNotPrinted) continue;
            Err(QStringLiteral("已经打印过，已跳过（--reprint 照样打印）：") +
                list.Cell(rows[k], OrderColumn::kOrderNumber));
            rows.removeAt(k);
            *skipped = true;
        }
    }
    QStringList numbers;
    for (int row : rows) {
        claims->append({list.RowId(row), list.Cell(row, waybill ? OrderColumn::kWaybillPrintState
                                                                : OrderColumn::kDeliveryNotePrintState)});
        numbers.append(list.Cell(row, OrderColumn::kOrderNumber));
    }
    bool ok = false;
    const QList<int> taken = ClaimPrinted(*session.store, waybill, *claims, flag, &ok);
    if (!ok) {
        Err(QStringLiteral("打印状态保存失败：") + session.store->LastError());
        return false;
    }
    for (int i : taken) Err(QStringLiteral("另一台电脑刚刚打印过，已跳过：") + numbers[i]);
    *skipped = *skipped || !taken.isEmpty();
    for (qsizetype k = taken.size() - 1; k >= 0; --k) {
        rows.removeAt(taken[k]);
        claims->removeAt(taken[k]);
    }
    return true;
}

int PrintWaybills(CliSession& session, OrderListModel& list, QList<int> rows, const PrintRequest& request) {
    const QString path = session.run_dir.WaybillTemplate(request.template_name);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Err(QStringLiteral("没有这个快递模板：") + request.template_name);
        return kExitUsage;
    }
    const QString flag = PrintedWaybillText(session.clock.Now());
    QList<PrintClaim> claims;
    bool skipped = false;
    if (!Claim(session, true, list, rows, flag, request.reprint, &claims, &skipped)) return kExitFailed;
    if (rows.isEmpty()) return kExitPartial;
    QList<WaybillOrder> orders;
    for (int row : rows) orders.append(WaybillOrder::FromRow(list, row));
    const QList<QList<int>> groups = WaybillGroups(orders, request.merge);
    const QStringList numbers = WaybillNumbers(request.start, request.step, static_cast<int>(groups.size()));
    const WaybillPrintSettings settings = WaybillPrintSettings::Load(session.run_dir, session.user.user_name);
    const ShortNameFile short_names =
        ShortNameFile::Load(session.run_dir.ShortNameIni(session.user.user_name));
    if (!BuildWaybillList(
            *session.store, orders, request.merge, numbers,
            settings.goods_line_per_product ? QStringLiteral("\r\n") : QStringLiteral("  "),
            [&short_names](const QString& product) { return short_names.ShortName(product); })) {
        Err(session.store->LastError());
        return kExitFailed;
    }
    ReportDocument report;
    if (!report.LoadFromFile(path)) {
        Err(report.LastError());
        return kExitFailed;
    }
    report.SetConnection(*session.store);
    SetSender(session, report);
    const QString carrier = WaybillTemplates(session.run_dir).CarrierOf(request.template_name);
    report.ParameterByName(QStringLiteral("收件员")).AsString = CourierOf(session.run_dir, carrier);
    if (!PrintOn(report, request.printer)) {
        ReleaseClaim(*session.store, true, claims, flag);
        return kExitFailed;
    }
    // As the window does once the job is out: flag, carrier and number of every printed order.
    int failed = 0;
    for (qsizetype k = 0; k < groups.size(); ++k) {
        for (int i : groups[k]) {
            const QString number = numbers.isEmpty() ? orders[i].waybill_number : numbers.value(k);
            if (!SaveWaybillPrint(*session.store, orders[i].id, flag, carrier, number)) {
                Err(QStringLiteral("没有记下：") + orders[i].order_number);
                ++failed;
            } else {
                Out(orders[i].order_number + QLatin1Char('\t') + carrier + QLatin1Char('\t') + number);
            }
        }
    }
    if (!numbers.isEmpty())
        SaveLastWaybillNumber(session.run_dir, request.template_name,
                              WaybillIncrement(numbers.back(), request.step));
    return failed || skipped ? kExitPartial : kExitDone;
}

int PrintNotesOrPicking(CliSession& session, OrderListModel& list, QList<int> rows,
                        const PrintRequest& request) {
    const bool notes = request.kind == QLatin1String("notes");
    const QString text = PrintedDeliveryNoteText(session.clock.Now());
    QList<PrintClaim> claims;
    bool skipped = false;
    if (notes && !Claim(session, false, list, rows, text, request.reprint, &claims, &skipped))
        return kExitFailed;
    if (rows.isEmpty()) return kExitPartial;
    QList<DeliveryOrder> orders;
    for (int row : rows) orders.append(DeliveryOrder::FromRow(list, row));
    const DeliveryNoteSettings settings = DeliveryNoteSettings::Load(session.run_dir, session.user.user_name);
    QList<QByteArray> pictures;
    if (notes && settings.pictures) {
        PictureCache cache(session.run_dir.UserFolder(session.user.user_name) + QStringLiteral("图片缓存"));
        pictures = cache.Pictures(*session.http, DeliveryPictureAddresses(orders),
                                  DownloadSettings::Load(session.run_dir).picture_parallelism);
    }
    if (!BuildDeliveryList(*session.store, orders, ProductTableShortNames(*session.store), pictures)) {
        Err(session.store->LastError());
        return kExitFailed;
    }
    ReportDocument report;
    const QString path = !notes              ? session.run_dir.PickingListTemplate()
                         : settings.pictures ? session.run_dir.DeliveryNotePictureTemplate()
                                             : session.run_dir.DeliveryNotePlainTemplate();
    if (!report.LoadFromFile(path)) {
        Err(report.LastError());
        return kExitFailed;
    }
    report.SetConnection(*session.store);
    if (notes) {
        SetSender(session, report);
        report.ParameterByName(QStringLiteral("发件人诚信通")).AsString = session.user.resource_owner;
        report.Group(QStringLiteral("Group1")).SetByFields(DeliveryGrouping(request.merge));
    }
    const bool printed = PrintOn(report, request.printer);
    if (!printed && notes) ReleaseClaim(*session.store, false, claims, text);
    if (!printed || !notes) return printed ? kExitDone : kExitFailed;
    int failed = 0;
    for (const DeliveryOrder& order : orders) {
        if (!SetDeliveryNoteFlag(*session.store, order.order.order_number, text)) {
            Err(QStringLiteral("发货单状态保存失败！") + order.order.order_number);
            ++failed;
        } else {
            Out(order.order.order_number + QLatin1Char('\t') + text);
        }
    }
    return failed || skipped ? kExitPartial : kExitDone;
}

}  // namespace

int RunStatus(CliSession& session) {
    QString error;
    if (!session.FillLists(&error)) {
        Err(error);
        return kExitFailed;
    }
    for (const auto& [name, id] : Tabs())
        Out(name + QLatin1Char('\t') + session.lists.Caption(id) + QLatin1Char('\t') +
            QString::number(session.lists.List(id).rowCount()));
    return kExitDone;
}

int RunDownload(CliSession& session, bool forced) {
    OrderDownloader downloader({*session.store, *session.api, *session.tokens, session.user, session.run_dir,
                                session.clock.Now(), DownloadSettings::Load(session.run_dir).parallelism});
    const OrderDownloader::Result result = downloader.Run(forced, {});
    Out(QStringLiteral("stored\t%1").arg(downloader.StoredCount()));
    switch (result) {
        case OrderDownloader::Result::kDone:
        case OrderDownloader::Result::kNothingWaiting:
            return kExitDone;
        case OrderDownloader::Result::kStoppedEarly:
            Err(QStringLiteral("下载没有完成，已保存的订单都在"));
            return kExitPartial;
        default:
            Err(QStringLiteral("下载订单失败"));
            return kExitFailed;
    }
}

int RunRefunds(CliSession& session) {
    QString error;
    if (!session.FillLists(&error)) {
        Err(error);
        return kExitFailed;
    }
    const OrderListModel& refunding = session.lists.List(OrderListId::kRefunding);
    QList<RefundDownloader::Row> rows;
    for (int row = 0; row < refunding.rowCount(); ++row)
        rows.append({refunding.RowId(row), refunding.Cell(row, OrderColumn::kOrderNumber)});
    RefundDownloader downloader({*session.store, *session.api, *session.tokens, session.user, session.run_dir,
                                 session.clock.Now(), DownloadSettings::Load(session.run_dir).parallelism});
    const QList<int> removed = downloader.Recheck(rows, {});
    const RefundDownloader::Result result = downloader.Download({});
    Out(QStringLiteral("removed\t%1\nstored\t%2").arg(removed.size()).arg(downloader.StoredCount()));
    if (result == RefundDownloader::Result::kDone || result == RefundDownloader::Result::kNothingShipped)
        return kExitDone;
    Err(downloader.StoreError().isEmpty() ? QStringLiteral("退货订单下载失败") : downloader.StoreError());
    return kExitFailed;
}

int RunPrint(CliSession& session, const OrderSelection& selection, const PrintRequest& request) {
    OrderListModel* list = nullptr;
    QList<int> rows;
    if (!Select(session, selection, &list, &rows)) return kExitUsage;
    if (rows.isEmpty()) {
        Err(QStringLiteral("没有要打印的订单"));
        return kExitDone;
    }
    if (request.kind == QLatin1String("waybills")) return PrintWaybills(session, *list, rows, request);
    return PrintNotesOrPicking(session, *list, rows, request);
}

int RunShip(CliSession& session, const OrderSelection& selection) {
    OrderListModel* list = nullptr;
    QList<int> rows;
    if (!Select(session, selection, &list, &rows)) return kExitUsage;
    QList<ShipmentOrder> orders;
    for (int row : rows) {
        // As the dispatcher does: an order without a carrier is not shipped.
        if (list->Cell(row, OrderColumn::kCarrier).isEmpty()) continue;
        orders.append({list->Cell(row, OrderColumn::kOrderNumber), list->Cell(row, OrderColumn::kLineIds),
                       list->Cell(row, OrderColumn::kCarrier), list->Cell(row, OrderColumn::kWaybillNumber),
                       list->Cell(row, OrderColumn::kBuyer)});
    }
    BatchShipment shipment({*session.store, *session.api, *session.tokens, session.user, session.run_dir,
                            session.clock, DownloadSettings::Load(session.run_dir).ship_parallelism});
    shipment.Run(orders, [](const ShipmentProgress& progress) { Err(progress.Text()); });
    Out(shipment.Progress().Text());
    if (!shipment.FailureText().isEmpty()) {
        shipment.WriteLog();
        Err(shipment.FailureText().trimmed());
        Out(QStringLiteral("log\t") + session.run_dir.ShipmentLog());
    }
    if (!shipment.UnsavedOrders().isEmpty())
        Err(QStringLiteral("平台已经发货但本地没有记下：") + shipment.UnsavedOrders().join(QLatin1Char(',')));
    return shipment.Progress().failures == 0 && shipment.UnsavedOrders().isEmpty() ? kExitDone : kExitPartial;
}

int RunExportOrders(CliSession& session, const OrderSelection& selection, const QString& format,
                    const QString& output) {
    OrderListModel* list = nullptr;
    QList<int> rows;
    if (!Select(session, selection, &list, &rows)) return kExitUsage;
    QString error;
    if (!ExportOrders(*list, rows, output,
                      format == QLatin1String("xlsx") ? TableFormat::kXlsx : TableFormat::kCsv, &error)) {
        Err(QStringLiteral("导出失败：") + error);
        return kExitFailed;
    }
    Out(QStringLiteral("rows\t%1\t%2").arg(rows.size()).arg(output));
    return kExitDone;
}

int RunExportPicking(CliSession& session, const OrderSelection& selection, const QString& format,
                     const QString& output) {
    OrderListModel* list = nullptr;
    QList<int> rows;
    if (!Select(session, selection, &list, &rows)) return kExitUsage;
    QList<DeliveryOrder> orders;
    for (int row : rows) orders.append(DeliveryOrder::FromRow(*list, row));
    QList<PickingRow> picking;
    QString error;
    if (!BuildDeliveryList(*session.store, orders, ProductTableShortNames(*session.store)) ||
        !ReadPickingList(*session.store, &picking)) {
        Err(session.store->LastError());
        return kExitFailed;
    }
    const bool written = format == QLatin1String("xlsx") ? ExportPickingXlsx(picking, output, &error)
                                                         : ExportPickingCsv(picking, output, &error);
    if (!written) {
        Err(QStringLiteral("导出失败：") + error);
        return kExitFailed;
    }
    Out(QStringLiteral("rows\t%1\ttotal\t%2\t%3").arg(picking.size()).arg(PickingTotal(picking)).arg(output));
    return kExitDone;
}

}  // namespace oa
