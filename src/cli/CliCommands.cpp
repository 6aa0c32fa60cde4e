/*
 * Carries out the command-line commands against a CliSession: listing the order tabs, downloading
 * orders and refunds, printing, shipping, exporting and electronic waybill accounts. Most commands
 * first resolve a selection to one order list and its rows with Select; print commands then drop
 * orders printed before, run the same job classes as the window with no hooks to answer questions,
 * and report each order through session.output. Messages go to stderr and results to stdout. Each
 * command returns an exit code: done, partial when some orders were left out or not saved, failed,
 * or usage for a bad selection or missing input.
 */
#include "cli/CliCommands.h"

#include <QFileInfo>
#include <QSet>
#include <cstdio>

#include "cli/CliSession.h"
#include "config/GlobalSettings.h"
#include "config/UserSettings.h"
#include "ewaybill/EwaybillAccount.h"
#include "ewaybill/EwaybillJob.h"
#include "ewaybill/EwaybillNumbers.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderColumns.h"
#include "orders/OrderCommands.h"
#include "orders/OrderEdits.h"
#include "printing/DeliveryList.h"
#include "printing/DeliveryNoteJob.h"
#include "printing/PickingList.h"
#include "printing/RenderedJob.h"
#include "printing/SenderProfiles.h"
#include "printing/TableExport.h"
#include "printing/WaybillJob.h"
#include "printing/WaybillPrintSettings.h"
#include "printing/WaybillTemplates.h"
#include "printing/report/ReportDocument.h"
#include "shipping/BatchShipment.h"
#include "sync/RefundDownload.h"

namespace oa {

// Messages and warnings are written to stderr so they never mix with the results on stdout.
void Err(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

void Out(const QString& text) {
    // stdout is flushed after each line so that output read through a pipe arrives line by line.
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

namespace {

const QList<QPair<QString, OrderListId>>& Tabs() {
    // The order of this list sets the order of the status rows and the order in which Select
    // searches the lists for an order number.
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
    // Order numbers take priority over the tab name: when any are given, the tab is not consulted.
    if (!selection.order_numbers.isEmpty()) {
        for (const QString& number : selection.order_numbers) {
            bool found = false;
            for (const auto& [name, id] : Tabs()) {
                OrderListModel& model = session.lists.List(id);
                // The !found test stops the search once a number is found, so a number present in
                // several lists resolves to its first match in tab order.
                for (int row = 0; row < model.rowCount() && !found; ++row) {
                    if (model.Cell(row, OrderColumn::kOrderNumber) != number) continue;
                    // All named orders must lie in one list, because each command works on one
                    // list's rows.
                    if (*list && *list != &model) {
                        Err(QStringLiteral("订单不在同一页：") + number);
                        return false;
                    }
                    *list = &model;
                    // A number given twice adds its row twice.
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
        // A tab name selects every row of that list.
        if (name != selection.tab) continue;
        *list = &session.lists.List(id);
        for (int row = 0; row < (*list)->rowCount(); ++row) rows->append(row);
        return true;
    }
    Err(QStringLiteral("没有这一页：") + selection.tab);
    return false;
}

ReportParameters DefaultSender(CliSession& session) {
    const SenderProfiles senders(session.run_dir, session.user.user_name);
    // The default sender profile's parameters, used when no shop has its own sender.
    return SenderParameters(senders.Read(senders.DefaultName()));
}

QStringList NumbersOf(const OrderListModel& list, const QList<int>& rows) {
    QStringList numbers;
    for (int row : rows) numbers.append(list.Cell(row, OrderColumn::kOrderNumber));
    return numbers;
}

// Counters of a command: a "name<TAB>value" line each, or with --json one object holding them all.
void Counts(const CliSession& session, const CliOutput::Fields& counts) {
    if (session.output.Json()) {
        // With --json, all counters of one command form a single object.
        session.output.Row(counts);
        return;
    }
    for (const auto& [name, value] : counts) Out(name + QLatin1Char('\t') + value.toVariant().toString());
}

// The reprint question, answered "skip the printed" for a job without anyone to ask: orders printed before
// are left out and named unless --reprint asks for them. seen gets each remaining row's print state.
// Each order left out goes into reasons with why.
using Reasons = QHash<QString, QString>;

bool LeaveOutPrinted(const SelectionRule& rule, OrderListModel& list, QList<int>& rows, bool reprint,
                     QStringList* seen, Reasons* reasons) {
    // ApplyRuleUnasked removes the printed rows from rows unless reprint is set, and returns their
    // order numbers.
    const QStringList printed = ApplyRuleUnasked(rule, list, &rows, reprint);
    for (const QString& number : printed) {
        Err(QStringLiteral("已经打印过，已跳过（--reprint 照样打印）：") + number);
        reasons->insert(number, QStringLiteral("已经打印过，已跳过（--reprint 照样打印）"));
    }
    // seen is filled for the remaining rows in the same order, so entry i belongs to the order
    // built from rows[i].
    for (int row : rows) seen->append(list.Cell(row, Col(*rule.reprint_state)));
    return !printed.isEmpty();
}

// Orders another station printed since the lists were read, or is printing now, are left out (no hook
// answers, PrintRunHooks{}) and named, with the station that holds them.
// Orders another station took over while this run was stopped are named the same way.
bool NameLeftOut(const QList<int>& left_out, const QStringList& order_numbers, const QString& held_elsewhere,
                 const QString& lost, Reasons* reasons) {
    if (!held_elsewhere.isEmpty()) Err(held_elsewhere + QStringLiteral("，已跳过"));
    if (!lost.isEmpty()) Err(lost + QStringLiteral("，本站没有打印"));
    for (int i : left_out) {
        const QString number = order_numbers.value(i);
        // The reason is chosen by looking for the order number in the station messages: held
        // elsewhere, then lost, otherwise printed by another station since the lists were read.
        if (held_elsewhere.contains(number)) {
            reasons->insert(number, QStringLiteral("另一台电脑正在处理，已跳过"));
        } else if (lost.contains(number)) {
            reasons->insert(number, QStringLiteral("另一台电脑在本站停顿时接手了这笔订单，本站没有打印"));
        } else {
            Err(QStringLiteral("另一台电脑刚刚打印过，已跳过：") + number);
            reasons->insert(number, QStringLiteral("另一台电脑刚刚打印过，已跳过"));
        }
    }
    return !left_out.isEmpty();
}

// With --json, every asked order not printed gets its object with the reason: the one written down, else
// why the run printed nothing.
void ReportNotPrinted(const CliSession& session, const QStringList& asked, const QStringList& printed,
                      const Reasons& reasons, const QString& run_error) {
    for (const QString& number : asked) {
        if (printed.contains(number)) continue;
        // The reason given is the one recorded for the order, else the run's error, else a general
        // "not printed".
        session.output.Failed(
            number, reasons.value(number, run_error.isEmpty() ? QStringLiteral("没有打印") : run_error));
    }
}

// What a waybill run (form or electronic) printed, one line per order: number, carrier, waybill number; and
// what it could not write down. The exit code.
template <typename Run>
int ReportWaybillRun(const CliSession& session, const Run& run, const QString& failed, bool partial,
                     const QStringList& asked, const Reasons& reasons) {
    QStringList printed;
    for (const WaybillOrder& order : run.orders) printed.append(order.order_number);
    // When the run printed nothing, every asked order is reported as not printed.
    if (!run.printed) printed.clear();
    ReportNotPrinted(session, asked, printed, reasons, run.error);
    if (!run.printed) {
        // A run with no error that printed nothing, for example when every order was left out, is
        // partial, not failed.
        if (run.error.isEmpty()) return kExitPartial;
        Err(failed + run.error);
        return kExitFailed;
    }
    for (const WaybillOrder& order : run.orders) {
        CliOutput::Fields fields = {{QStringLiteral("order"), order.order_number},
                                    {QStringLiteral("carrier"), order.carrier},
                                    {QStringLiteral("waybill"), order.waybill_number}};
        if (session.output.Json()) {
            fields.append({QStringLiteral("ok"), true});
            // saved is false for an order printed but whose state could not be written down
            // locally.
            fields.append({QStringLiteral("saved"), !run.unsaved.contains(order.order_number)});
        }
        session.output.Row(fields);
    }
    for (const QString& unsaved : run.unsaved) Err(QStringLiteral("没有记下：") + unsaved);
    if (!run.save_error.isEmpty()) Err(run.save_error);
    if (!run.archive_error.isEmpty()) Err(QStringLiteral("存档没有写成：") + run.archive_error);
    // Unsaved orders or orders left out make a printed run partial.
    return !run.unsaved.isEmpty() || partial ? kExitPartial : kExitDone;
}

// The memos after a waybill print, as the window updates them; each shop whose pages want their login
// (the window's browser) is named once, the print itself stands.
void UpdateMemos(CliSession& session, const QList<WaybillOrder>& printed) {
    QSet<QString> told;
    const QString unanswered = session.shop.UpdateMemos(printed, [&session, &told](const QString& shop) {
        // A shop that needs its login is named once, however many of its orders were printed.
        if (told.contains(shop)) return;
        told.insert(shop);
        Err(session.shop.MemoLoginText(shop));
    });
    if (!unanswered.isEmpty()) Err(unanswered);
}

int PrintWaybills(CliSession& session, OrderListModel& list, QList<int> rows, PrintRequest request) {
    WaybillPrintSettings settings = WaybillPrintSettings::Load(session.run_dir, session.user.user_name);
    if (request.template_name.isEmpty())
        request.template_name = WaybillTemplates(session.run_dir).Names().value(settings.template_position);
    if (request.template_name.isEmpty() ||
        !QFileInfo::exists(session.run_dir.WaybillTemplate(request.template_name))) {
        Err(QStringLiteral("没有这个快递模板：") + request.template_name);
        return kExitUsage;
    }
    const QStringList asked = NumbersOf(list, rows);
    Reasons reasons;
    QStringList seen;
    bool skipped = LeaveOutPrinted(RuleOfWords(QStringLiteral("print waybills")), list, rows, request.reprint,
                                   &seen, &reasons);
    // Every selected order was left out as printed before: each is reported and nothing runs.
    if (rows.isEmpty()) {
        ReportNotPrinted(session, asked, {}, reasons, {});
        return kExitPartial;
    }
    QList<WaybillOrder> orders;
    QStringList order_numbers;
    QStringList without_number;
    for (int row : rows) {
        orders.append(WaybillOrder::FromRow(list, row));
        order_numbers.append(orders.back().order_number);
        if (orders.back().waybill_number.trimmed().isEmpty()) without_number.append(order_numbers.back());
    }
    // A waybill printed from here is shipped under its number: none may end without one.
    if (request.start.isEmpty() && !without_number.isEmpty()) {
        Err(QStringLiteral("这些订单还没有运单号，请用 --start 给出第一个单号：") +
            without_number.join(QStringLiteral("、")));
        ReportNotPrinted(session, asked, {}, reasons,
                         QStringLiteral("还没有运单号，没有打印（用 --start 给出第一个单号）"));
        return kExitUsage;
    }
    // The printer's own offsets as the window keeps them, else the last ones used.
    settings.printer = request.printer;
    settings.LoadPrinterOffsets(session.run_dir, session.user.user_name);
    WaybillChoices choices;
    choices.template_name = request.template_name;
    choices.printer = request.printer;
    choices.offset_x = settings.offset_x;
    choices.offset_y = settings.offset_y;
    choices.merge = request.merge;
    choices.start = request.start;
    choices.step = request.step;
    choices.courier =
        CourierOf(session.run_dir, WaybillTemplates(session.run_dir).CarrierOf(request.template_name));
    choices.sender = DefaultSender(session);
    choices.shop_senders = ShopSenderParameters(session.run_dir, session.user.user_name);
    ReportDocument report;
    WaybillJob job(*session.store, session.run_dir, session.user.user_name, session.clock);
    const WaybillRunResult run = job.Run(report, orders, seen, choices, PrintRunHooks{});
    // Orders left out by the run are added to those skipped before it, and either one makes the
    // exit partial.
    skipped = NameLeftOut(run.left_out, order_numbers, run.held_elsewhere, run.lost, &reasons) || skipped;
    // Memos are updated only after a run that printed, and only for the orders it printed.
    if (run.printed) UpdateMemos(session, run.orders);
    return ReportWaybillRun(session, run, QStringLiteral("打印失败，订单都没有改动："), skipped, asked,
                            reasons);
}

int PrintEwaybills(CliSession& session, OrderListModel& list, QList<int> rows, const PrintRequest& request) {
    const EwaybillConfig config = UserSettings(session.run_dir, session.user.user_name).Ewaybill();
    EwaybillChoices choices;
    // Without --carrier, the first configured carrier is used; an empty list gives an empty code,
    // which AnyCarrier is expected to reject.
    choices.cp_code = request.carrier.isEmpty() ? config.CarrierCodes().value(0) : request.carrier;
    if (!config.AnyCarrier(choices.cp_code)) {
        Err(QStringLiteral("没有设置快递公司 %1 的电子面单账号（设置 → 电子面单）").arg(choices.cp_code));
        return kExitUsage;
    }
    const QStringList asked = NumbersOf(list, rows);
    Reasons reasons;
    QStringList seen;
    bool skipped = LeaveOutPrinted(RuleOfWords(QStringLiteral("print ewaybills")), list, rows,
                                   request.reprint || request.reapply, &seen, &reasons);
    if (rows.isEmpty()) {
        ReportNotPrinted(session, asked, {}, reasons, {});
        return kExitPartial;
    }
    QList<WaybillOrder> orders;
    QStringList order_numbers;
    for (int row : rows) {
        orders.append(WaybillOrder::FromRow(list, row));
        order_numbers.append(orders.back().order_number);
    }
    choices.printer = request.printer;
    choices.merge = request.merge;
    choices.reapply = request.reapply;
    choices.sender = DefaultSender(session);
    choices.shop_senders = ShopSenderParameters(session.run_dir, session.user.user_name);
    choices.parallelism = DownloadSettings::Load(session.run_dir).parallelism;
    ReportDocument report;
    EwaybillJob job(*session.store, session.run_dir, session.user.user_name, session.clock, *session.http,
                    session.endpoints);
    const EwaybillRunResult run = job.Run(report, orders, seen, choices, PrintRunHooks{});
    skipped = NameLeftOut(run.left_out, order_numbers, run.held_elsewhere, run.lost, &reasons) || skipped;
    for (const QString& failure : run.failures) {
        Err(QStringLiteral("没有取到单号：") + failure);
        // A failure reads "order：reason" with a full-width colon; text before the first colon is
        // the order number. A failure without a colon, or one starting with it, records no reason,
        // so that order falls back to the run's error.
        const qsizetype colon = failure.indexOf(QStringLiteral("："));
        if (colon > 0)
            reasons.insert(failure.left(colon), QStringLiteral("没有取到单号：") + failure.mid(colon + 1));
    }
    if (run.printed) UpdateMemos(session, run.orders);
    // An order without a number makes the run partial even when the rest printed.
    return ReportWaybillRun(session, run, QStringLiteral("打印失败："), skipped || !run.failures.isEmpty(),
                            asked, reasons);
}

int PrintNotes(CliSession& session, OrderListModel& list, QList<int> rows, const PrintRequest& request) {
    const QStringList asked = NumbersOf(list, rows);
    Reasons reasons;
    QStringList seen;
    bool skipped = LeaveOutPrinted(RuleOfWords(QStringLiteral("print notes")), list, rows, request.reprint,
                                   &seen, &reasons);
    if (rows.isEmpty()) {
        ReportNotPrinted(session, asked, {}, reasons, {});
        return kExitPartial;
    }
    QList<DeliveryOrder> orders;
    QStringList order_numbers;
    for (int row : rows) {
        orders.append(DeliveryOrder::FromRow(list, row));
        order_numbers.append(orders.back().order.order_number);
    }
    const DeliveryNoteSettings settings = DeliveryNoteSettings::Load(session.run_dir, session.user.user_name);
    DeliveryNoteChoices choices;
    choices.printer = request.printer;
    choices.merge = request.merge;
    choices.pictures = request.pictures.value_or(settings.pictures);
    choices.sender = DefaultSender(session);
    choices.resource_owner = session.user.resource_owner;
    choices.shop_senders = ShopSenderParameters(session.run_dir, session.user.user_name);
    // The picture fetch captures session by reference, so the job may call it only while this
    // function runs.
    const PictureFetch pictures = [&session](const QList<DeliveryOrder>& orders) {
        return UserPictures(session.run_dir, session.user.user_name, *session.http, orders);
    };
    ReportDocument report;
    DeliveryNoteJob job(*session.store, session.run_dir, session.user.user_name, session.clock);
    const DeliveryNoteRunResult run = job.Run(report, orders, seen, choices, pictures, PrintRunHooks{});
    skipped = NameLeftOut(run.left_out, order_numbers, run.held_elsewhere, run.lost, &reasons) || skipped;
    QStringList printed;
    if (run.printed)
        for (int i : run.positions) printed.append(order_numbers[i]);
    ReportNotPrinted(session, asked, printed, reasons, run.error);
    if (!run.printed) {
        if (run.error.isEmpty()) return kExitPartial;
        Err(QStringLiteral("打印失败，订单都没有改动：") + run.error);
        return kExitFailed;
    }
    for (int i : run.positions) {
        CliOutput::Fields fields = {{QStringLiteral("order"), order_numbers[i]},
                                    {QStringLiteral("flag"), run.flag}};
        if (session.output.Json()) {
            fields.append({QStringLiteral("ok"), true});
            fields.append({QStringLiteral("saved"), !run.unsaved.contains(order_numbers[i])});
        }
        session.output.Row(fields);
    }
    for (const QString& unsaved : run.unsaved) Err(QStringLiteral("发货单状态保存失败！") + unsaved);
    if (!run.save_error.isEmpty()) Err(run.save_error);
    // Unsaved orders or orders left out make the exit partial.
    return !run.unsaved.isEmpty() || skipped ? kExitPartial : kExitDone;
}

int PrintPicking(CliSession& session, OrderListModel& list, const QList<int>& rows,
                 const PrintRequest& request) {
    QList<DeliveryOrder> orders;
    for (int row : rows) orders.append(DeliveryOrder::FromRow(list, row));
    ReportDocument report;
    QString error;
    if (!LoadPickingList(report, *session.store, session.run_dir, orders, &error) ||
        !SubmitReport(report, request.printer, &error)) {
        Err(QStringLiteral("打印失败：") + error);
        // Loading and submitting is one step for all orders, so a failure reports every order as
        // failed with the same error.
        for (const DeliveryOrder& order : orders) session.output.Failed(order.order.order_number, error);
        return kExitFailed;
    }
    if (session.output.Json())
        for (const DeliveryOrder& order : orders)
            session.output.Row(
                {{QStringLiteral("order"), order.order.order_number}, {QStringLiteral("ok"), true}});
    return kExitDone;
}

}  // namespace

int RunStatus(CliSession& session) {
    QString error;
    if (!session.FillLists(&error)) {
        Err(error);
        return kExitFailed;
    }
    // One row for each tab, in Tabs() order, with its caption and row count.
    for (const auto& [name, id] : Tabs())
        session.output.Row({{QStringLiteral("tab"), name},
                            {QStringLiteral("caption"), session.lists.Caption(id)},
                            {QStringLiteral("count"), session.lists.List(id).rowCount()}});
    return kExitDone;
}

int RunDownload(CliSession& session, bool forced, const QString& shop) {
    const DownloadRun run = session.shop.Download(*session.store, forced, {}, shop);
    // A run over several shops reports per shop; otherwise the run is reported as one.
    if (!run.shops.isEmpty()) {
        // Several shops: a row each; one shop's failure leaves the others' orders downloaded.
        int failed = 0;
        for (const DownloadRun::ShopPart& part : run.shops) {
            CliOutput::Fields fields = {{QStringLiteral("shop"), part.shop},
                                        {QStringLiteral("stored"), part.stored},
                                        {QStringLiteral("ok"), part.failure.isEmpty()}};
            if (!part.failure.isEmpty()) {
                ++failed;
                fields.append({QStringLiteral("error"), part.failure});
                Err(part.shop + QStringLiteral("：") + part.failure);
            }
            session.output.Row(fields);
        }
        Counts(session, {{QStringLiteral("stored"), run.stored}});
        for (const QString& unstorable : run.unstorable) Err(QStringLiteral("订单无法保存：") + unstorable);
        // Only when every shop failed is the run failed; otherwise one failure or an unstorable
        // order makes it partial.
        if (failed == run.shops.size()) return kExitFailed;
        return failed > 0 || !run.unstorable.isEmpty() ? kExitPartial : kExitDone;
    }
    const bool refused = run.result == OrderDownloader::Result::kFirstPageFailed;
    // The refusal text is also shown when the run renewed its authorisation, even if it then
    // succeeded.
    if (run.renewed || refused) Err(kFirstPageRefusedText);
    Counts(session, {{QStringLiteral("stored"), run.stored}});
    // The window's own texts say how a run ends; the last one is the reason of a failure.
    QString why = refused ? kFirstPageRefusedText : run.last_phase;
    if (!run.transport.isEmpty()) why += QStringLiteral("（") + run.transport + QStringLiteral("）");
    for (const QString& unstorable : run.unstorable) Err(QStringLiteral("订单无法保存：") + unstorable);
    // A successful run with orders that could not be stored is partial.
    if (run.Ok()) return run.unstorable.isEmpty() ? kExitDone : kExitPartial;
    // A run stopped early keeps the orders already stored, so it is partial.
    if (run.result == OrderDownloader::Result::kStoppedEarly) {
        Err(QStringLiteral("下载没有完成，已保存的订单都在：") + why);
        return kExitPartial;
    }
    Err(QStringLiteral("下载订单失败：") + why);
    return kExitFailed;
}

int RunRefunds(CliSession& session) {
    QString error;
    if (!session.FillLists(&error)) {
        Err(error);
        return kExitFailed;
    }
    const OrderListModel& refunding = session.lists.List(OrderListId::kRefunding);
    QList<RefundDownloader::Row> rows;
    // Each refunding row is sent by its row id and order number.
    for (int row = 0; row < refunding.rowCount(); ++row)
        rows.append({refunding.RowId(row), refunding.Cell(row, OrderColumn::kOrderNumber)});
    const RefundRun run = session.shop.Refunds(*session.store, rows, {});
    CliOutput::Fields counts = {{QStringLiteral("removed"), static_cast<int>(run.removed.size())},
                                {QStringLiteral("stored"), run.stored}};
    // recycled is included only when a waybill number was recycled, so earlier output keeps its
    // columns.
    if (run.recycled > 0) counts.append({QStringLiteral("recycled"), run.recycled});
    Counts(session, counts);
    for (const QString& failure : run.kept) Err(QStringLiteral("单号没有回收：") + failure);
    // Numbers that were not recycled make a successful run partial.
    if (run.Ok()) return run.kept.isEmpty() ? kExitDone : kExitPartial;
    Err(run.store_error.isEmpty() ? QStringLiteral("退货订单下载失败") : run.store_error);
    return kExitFailed;
}

int RunPrint(CliSession& session, const OrderSelection& selection, const PrintRequest& request) {
    OrderListModel* list = nullptr;
    QList<int> rows;
    if (!Select(session, selection, &list, &rows)) return kExitUsage;
    // An empty selection is not an error: nothing is printed and the exit is done.
    if (rows.isEmpty()) {
        Err(QStringLiteral("没有要打印的订单"));
        return kExitDone;
    }
    if (request.kind == QLatin1String("waybills")) return PrintWaybills(session, *list, rows, request);
    if (request.kind == QLatin1String("notes")) return PrintNotes(session, *list, rows, request);
    if (request.kind == QLatin1String("ewaybills")) return PrintEwaybills(session, *list, rows, request);
    // Any kind not matched above prints a picking list.
    return PrintPicking(session, *list, rows, request);
}

int RunShip(CliSession& session, const OrderSelection& selection, bool unprinted) {
    OrderListModel* list = nullptr;
    QList<int> rows;
    if (!Select(session, selection, &list, &rows)) return kExitUsage;
    const QStringList asked = NumbersOf(*list, rows);
    ApplyRuleUnasked(RuleOfWords(QStringLiteral("ship")), *list, &rows, false);
    Reasons reasons;
    // Every asked order starts with the "no carrier" reason; it is removed for rows the rule kept,
    // so only orders the rule dropped keep it.
    for (const QString& number : asked) reasons.insert(number, QStringLiteral("没有快递公司，没有发货"));
    for (int row : rows) reasons.remove(list->Cell(row, OrderColumn::kOrderNumber));
    QList<ShipmentOrder> orders;
    for (int row : rows) {
        orders.append({list->Cell(row, OrderColumn::kOrderNumber), list->Cell(row, OrderColumn::kLineIds),
                       list->Cell(row, OrderColumn::kCarrier), list->Cell(row, OrderColumn::kWaybillNumber),
                       list->Cell(row, OrderColumn::kBuyer)});
    }
    // An electronic waybill whose label never printed is on no parcel: reported shipped, the platform would
    // wait for a parcel nobody sends.
    bool held_back = false;
    // --unprinted ships electronic waybill orders even when their label never printed.
    if (!unprinted) {
        QStringList numbers;
        for (const ShipmentOrder& order : orders) numbers.append(order.order_number);
        const QStringList not_printed = UnprintedEwaybills(*session.store, numbers);
        if (!not_printed.isEmpty()) {
            Err(QStringLiteral("电子面单还没有打印，没有发货（--unprinted 照样发货）：") +
                not_printed.join(QStringLiteral("、")));
            // Orders held back are removed from the shipment, but their row numbers in rows stay
            // as they were.
            orders.removeIf([&not_printed](const ShipmentOrder& order) {
                return not_printed.contains(order.order_number);
            });
            for (const QString& number : not_printed)
                reasons.insert(number,
                               QStringLiteral("电子面单还没有打印，没有发货（--unprinted 照样发货）"));
            held_back = true;
        }
    }
    BatchShipment shipment(session.shop.ShipmentContext(*session.store));
    shipment.Run(orders, [](const ShipmentProgress& progress) { Err(progress.Text()); });
    if (session.output.Json()) {
        for (const QString& number : asked) {
            // Per asked order: shipped by the platform, with saved false when the local record
            // failed; otherwise the recorded reason, else the shipment's own reason.
            if (shipment.Accepted(number))
                session.output.Row({{QStringLiteral("order"), number},
                                    {QStringLiteral("ok"), true},
                                    {QStringLiteral("saved"), !shipment.UnsavedOrders().contains(number)}});
            else
                session.output.Failed(number, reasons.value(number, shipment.ReasonNotShipped(number)));
        }
    } else {
        Out(shipment.Progress().Text());
    }
    const QString left_out = shipment.LeftOutText();
    if (!left_out.isEmpty()) Err(left_out);
    if (!shipment.FailureText().isEmpty()) {
        // The log is written only when there were failures, and the text output names the log's
        // path.
        shipment.WriteLog();
        Err(shipment.FailureText().trimmed());
        if (!session.output.Json()) Out(QStringLiteral("log\t") + session.run_dir.ShipmentLog());
    }
    if (!shipment.UnsavedOrders().isEmpty())
        Err(QStringLiteral("平台已经发货但本地没有记下：") + shipment.UnsavedOrders().join(QLatin1Char(',')));
    // Any failure, unsaved order, order left out or order held back makes the exit partial.
    return shipment.Progress().failures == 0 && shipment.UnsavedOrders().isEmpty() && left_out.isEmpty() &&
                   !held_back
               ? kExitDone
               : kExitPartial;
}

int RunExportOrders(CliSession& session, const OrderSelection& selection, const QString& format,
                    const QString& output) {
    OrderListModel* list = nullptr;
    QList<int> rows;
    if (!Select(session, selection, &list, &rows)) return kExitUsage;
    QString error;
    QString notice;
    // Any format other than "xlsx" is written as CSV.
    if (!ExportOrders(*list, rows, output,
                      format == QLatin1String("xlsx") ? TableFormat::kXlsx : TableFormat::kCsv, &error,
                      &notice)) {
        Err(QStringLiteral("导出失败：") + error);
        return kExitFailed;
    }
    if (!notice.isEmpty()) Err(notice);
    if (session.output.Json())
        session.output.Row(
            {{QStringLiteral("rows"), static_cast<int>(rows.size())}, {QStringLiteral("output"), output}});
    else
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
    // The delivery list is built in the store first, and the picking rows are read from it; either
    // failing reports the store's error.
    if (!BuildDeliveryList(*session.store, orders, ProductTableShortNames(*session.store)) ||
        !ReadPickingList(*session.store, &picking)) {
        Err(session.store->LastError());
        return kExitFailed;
    }
    QString notice;
    // A notice, such as a warning from the xlsx writer, is shown whether or not the export
    // succeeded.
    const bool written = format == QLatin1String("xlsx") ? ExportPickingXlsx(picking, output, &error, &notice)
                                                         : ExportPickingCsv(picking, output, &error);
    if (!notice.isEmpty()) Err(notice);
    if (!written) {
        Err(QStringLiteral("导出失败：") + error);
        return kExitFailed;
    }
    if (session.output.Json())
        session.output.Row({{QStringLiteral("rows"), static_cast<int>(picking.size())},
                            {QStringLiteral("total"), PickingTotal(picking)},
                            {QStringLiteral("output"), output}});
    else
        Out(QStringLiteral("rows\t%1\ttotal\t%2\t%3")
                .arg(picking.size())
                .arg(PickingTotal(picking))
                .arg(output));
    return kExitDone;
}

int RunEwaybillBalance(CliSession& session) {
    EwaybillAccounts accounts(*session.store, session.run_dir, session.user.user_name, *session.http,
                              session.endpoints, session.clock);
    // Having no carriers configured is the only case that fails the whole command.
    if (accounts.Config().carriers.isEmpty()) {
        Err(QStringLiteral("还没有设置电子面单（设置 → 电子面单）"));
        return kExitFailed;
    }
    int result = kExitDone;
    for (const EwaybillCarrier& carrier : accounts.Config().carriers) {
        QList<WaybillBranchAccount> branches;
        QString error;
        if (!SearchWaybillAccounts(accounts.GatewayFor(carrier.cp_code, carrier.shop), carrier.cp_code,
                                   &branches, &error)) {
            Err(carrier.cp_code + (carrier.shop.isEmpty() ? QString() : QLatin1Char('@') + carrier.shop) +
                QStringLiteral("：") + error);
            // A carrier whose search fails makes the exit partial, and the remaining carriers are
            // still queried.
            result = kExitPartial;
            continue;
        }
        for (const WaybillBranchAccount& branch : branches)
            session.output.Row(
                {{QStringLiteral("carrier"), branch.cp_code},
                 {QStringLiteral("branch"), branch.branch_code},
                 {QStringLiteral("name"), branch.branch_name},
                 {QStringLiteral("quantity"), branch.quantity},
                 {QStringLiteral("allocated"), branch.allocated},
                 {QStringLiteral("cancelled"), branch.cancelled},
                 {QStringLiteral("shop"), carrier.shop}});  // last: earlier columns keep their place
    }
    return result;
}

int RunEwaybillCancel(CliSession& session, const OrderSelection& selection, bool printed) {
    OrderListModel* list = nullptr;
    QList<int> rows;
    if (!Select(session, selection, &list, &rows)) return kExitUsage;
    QList<qint64> ids;
    for (int row : rows) ids.append(list->RowId(row));
    EwaybillAccounts accounts(*session.store, session.run_dir, session.user.user_name, *session.http,
                              session.endpoints, session.clock);
    int recycled = 0;
    // Each question Recycle asks is answered with the --printed flag, whatever it lists.
    const QStringList kept =
        accounts.Recycle(ids, &recycled, [printed](const QStringList&) { return printed; });
    Counts(session, {{QStringLiteral("recycled"), recycled}});
    for (const QString& failure : kept) Err(QStringLiteral("单号没有回收：") + failure);
    // Numbers kept instead of recycled make the exit partial.
    return kept.isEmpty() ? kExitDone : kExitPartial;
}

}  // namespace oa
