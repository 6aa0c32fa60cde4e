#include "ewaybill/EwaybillJob.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "common/Clock.h"
#include "config/Endpoints.h"
#include "config/RunDirectory.h"
#include "config/ShortNameFile.h"
#include "ewaybill/EwaybillAccount.h"
#include "ewaybill/EwaybillNumbers.h"
#include "ewaybill/TopGateway.h"
#include "orders/OrderEdits.h"
#include "orders/OrderLineText.h"
#include "orders/OrderStatus.h"
#include "printing/RenderedJob.h"
#include "printing/WaybillJob.h"
#include "printing/WaybillPrintSettings.h"
#include "printing/report/ReportDocument.h"
#include "store/OrderStore.h"
#include "store/StoreRetry.h"

namespace oa {
namespace {

// Labels laid out ahead at a time: few enough to paint within one call's wait.
constexpr qsizetype kLabelsAhead = 20;

QString SenderValue(const ReportParameters& sender, const QString& name) {
    for (const auto& [key, value] : sender)
        if (key == name) return value;
    return {};
}

// A parcel's goods for the service: each line's short name (else its title) and pieces.
QList<QPair<QString, qint64>> ParcelItems(const QList<WaybillOrder>& orders, const QList<int>& group,
                                          const ShortNameFile& short_names) {
    QList<QPair<QString, qint64>> items;
    for (int i : group) {
        const QStringList names = SplitLines(orders[i].product_names);
        const QStringList pieces = SplitLines(orders[i].line_quantities);
        for (qsizetype k = 0; k < names.size(); ++k) {
            QString name = short_names.ShortName(names[k]);
            if (name.isEmpty()) name = names[k].trimmed().left(30);
            items.append({name, std::max<qint64>(1, pieces.value(k).trimmed().toLongLong())});
        }
    }
    return items;
}

}  // namespace

EwaybillJob::EwaybillJob(OrderStore& store, const RunDirectory& run_dir, const QString& user,
                         const Clock& clock, HttpClient& http, const Endpoints& endpoints)
    : store_(store), run_dir_(run_dir), user_(user), clock_(clock), http_(http), endpoints_(endpoints) {}

EwaybillRunResult EwaybillJob::Run(ReportDocument& report, QList<WaybillOrder> orders,
                                   const QStringList& seen, const EwaybillChoices& choices,
                                   const PrintRunHooks& hooks, const RunWatch& watch) {
    EwaybillRunResult result;
    EwaybillAccounts accounts(store_, run_dir_, user_, http_, endpoints_, clock_);
    const EwaybillConfig& config = accounts.Config();
    // The run's label size and printer; each parcel's number comes from the account serving its shop.
    const EwaybillCarrier* carrier = config.AnyCarrier(choices.cp_code);
    if (!carrier) {
        result.error = QStringLiteral("没有设置快递公司 %1 的电子面单账号").arg(choices.cp_code);
        return result;
    }
    const QString carrier_name = config.CarrierName(carrier->cp_code);
    if (carrier_name.isEmpty()) {
        result.error = UnmappedCarrierText(carrier->cp_code);
        return result;
    }
    const QString printer = choices.printer.isEmpty() ? carrier->printer : choices.printer;
    const QString template_path = run_dir_.LabelTemplate(carrier->label_size);
    if (template_path.isEmpty() || !QFileInfo::exists(template_path)) {
        result.error = QStringLiteral("没有这个尺寸的电子面单模板：") + carrier->label_size;
        return result;
    }

    // The carrier prints the sender's name and phone on every label and refuses a parcel without them.
    if (SenderValue(choices.sender, QStringLiteral("发件人姓名")).trimmed().isEmpty() ||
        (SenderValue(choices.sender, QStringLiteral("发件人手机")).trimmed().isEmpty() &&
         SenderValue(choices.sender, QStringLiteral("发件人电话")).trimmed().isEmpty())) {
        result.error = QStringLiteral("请先填写发件人信息：姓名，以及手机或电话");
        return result;
    }

    const QDateTime now = clock_.Now();
    result.flag = PrintedWaybillText(now);
    const auto [ids, order_numbers] = KeysOf(orders);
    const Station station = LoadStation(run_dir_, user_);
    PrintRunClaim claim(store_, station, true, result.flag);
    const bool begun = claim.Begin(printer, ids, order_numbers, seen, hooks, &result.positions,
                                   &result.left_out, &result.error);
    result.held_elsewhere = claim.HeldElsewhere();
    if (!begun) return result;
    DropPositions(result.left_out, orders);
    if (orders.isEmpty()) return result;

    QSet<qint64> refused;  // orders that print no label this run
    if (choices.reapply) {
        // Each old number goes back through its own carrier's session; an order that still holds one after
        // this prints nothing.
        const QList<qint64> all = KeysOf(orders).ids;
        // 重新取号 is the seller's own word on these labels.
        result.failures += accounts.Recycle(all, &result.recycled, [](const QStringList&) { return true; });
        const QHash<qint64, EwaybillNumber> still_held = StoredEwaybills(store_, all);
        for (auto held = still_held.cbegin(); held != still_held.cend(); ++held)
            if (!held->number.isEmpty()) refused.insert(held.key());
        claim.Renew();
    }

    // An order with a refund (asked for or done), closed, or shipped takes no new number, as the bench
    // stops such a parcel; the store's state now, not the list's, decides.
    const QList<qint64> order_ids = KeysOf(orders).ids;
    const QHash<qint64, StoredOrder> states = StoredOrdersOf(store_, order_ids);
    const QHash<qint64, EwaybillNumber> held = StoredEwaybills(store_, order_ids);
    for (const WaybillOrder& order : std::as_const(orders)) {
        const auto state = states.constFind(order.id);
        if (state == states.cend()) continue;
        const StatusStop stop = StopOf(state->status);
        if (stop == StatusStop::kNone || !held.value(order.id).number.isEmpty()) continue;
        refused.insert(order.id);
        result.failures.append(order.order_number + QStringLiteral("：") +
                               (stop == StatusStop::kRefund
                                    ? QStringLiteral("订单有退款，没有取号")
                                    : QStringLiteral("订单不是待发货状态，没有取号")));
    }
    const auto account_of = [&](qint64 id) {
        return config.Carrier(carrier->cp_code, states.value(id).shop);
    };
    for (const WaybillOrder& order : std::as_const(orders)) {
        if (account_of(order.id) || refused.contains(order.id)) continue;
        refused.insert(order.id);
        result.failures.append(
            order.order_number +
            QStringLiteral("：这个订单的店铺没有设置快递公司 %1 的电子面单账号").arg(carrier->cp_code));
    }

    // Parcels and their numbers: held ones kept, the rest applied for and stored as they arrive.
    const ShortNameFile short_names = ShortNameFile::Load(run_dir_.ShortNameIni(user_));
    const QList<QList<int>> groups = WaybillGroups(orders, choices.merge);
    QList<EwaybillParcel> parcels;
    for (const QList<int>& group : groups) {
        EwaybillParcel parcel;
        for (int i : group) {
            parcel.ids.append(orders[i].id);
            parcel.order_numbers.append(orders[i].order_number);
        }
        parcel.receiver = ReceiverInfoParse(WaybillReceiver(orders, group, choices.merge));
        parcel.items = ParcelItems(orders, group, short_names);
        parcels.append(parcel);
    }
    QList<EwaybillParcel> asked;
    QList<int> asked_groups;
    QList<const EwaybillCarrier*> asked_accounts;  // the account each asked parcel's number comes from
    QList<const ReportParameters*> asked_senders;  // and its sender: its shop's own, else the run's
    for (qsizetype k = 0; k < parcels.size(); ++k) {
        bool skip = false;
        for (const qint64 id : parcels[k].ids) skip = skip || refused.contains(id);
        if (skip) continue;
        asked.append(parcels[k]);
        asked_groups.append(static_cast<int>(k));
        // A parcel never spans shops.
        asked_accounts.append(account_of(parcels[k].ids.front()));
        const auto own = choices.shop_senders.constFind(states.value(parcels[k].ids.front()).shop);
        asked_senders.append(own == choices.shop_senders.cend() ? &choices.sender : &*own);
    }
    // The labels are laid out while the numbers come in: a run of parcels whose numbers are all in, in the
    // order chosen and with one sender address, becomes a part of the job as soon as it is whole, so the
    // layout overlaps the service's wait. What is left is laid out once every number is in.
    const WaybillPrintSettings settings = WaybillPrintSettings::Load(run_dir_, user_);
    struct Piece {
        WaybillAddress address;
        const ReportParameters* sender = nullptr;
        QList<WaybillOrder> orders;
        QStringList numbers;
        WaybillListExtras extras;
        qsizetype parcels = 0;
    };
    QList<EwaybillNumber> numbers(asked.size());
    const auto fits = [&](const Piece& piece, qsizetype a) {
        return piece.parcels == 0 ||
               (piece.address == asked_accounts[a]->address && piece.sender == asked_senders[a]);
    };
    const auto add = [&](Piece& piece, qsizetype a) {
        if (piece.parcels == 0) {
            piece.address = asked_accounts[a]->address;
            piece.sender = asked_senders[a];
            piece.extras.privacy = config.privacy;
        }
        for (int i : groups[asked_groups[a]]) {
            WaybillOrder order = orders[i];
            order.carrier = carrier_name;
            order.waybill_number = numbers[a].number;
            piece.orders.append(order);
        }
        piece.numbers.append(numbers[a].number);
        piece.extras.routing.append(numbers[a].routing);
        ++piece.parcels;
    };
    // The labels: the sender as the branch ships it, the routing large, the number at the printer's dots.
    const auto lay_out = [&](const Piece& piece, QString* error) {
        if (!BuildWaybillList(
                store_, piece.orders, choices.merge, piece.numbers,
                settings.goods_line_per_product ? QStringLiteral("\r\n") : QStringLiteral("  "),
                [&short_names](const QString& product) { return short_names.ShortName(product); },
                piece.extras)) {
            *error = StoreFailureText(store_);
            return false;
        }
        ReportParameters parameters = *piece.sender;
        parameters += {{QStringLiteral("发件人省"), piece.address.province},
                       {QStringLiteral("发件人市"), piece.address.city},
                       {QStringLiteral("发件人区县"), piece.address.district},
                       {QStringLiteral("发件人地址"), piece.address.town + piece.address.detail},
                       {QStringLiteral("快递公司"), carrier_name}};
        if (!LoadRunTemplate(report, template_path, store_, parameters, printer, error)) return false;
        report.Printer().dot_dpi = choices.dot_dpi;
        return true;
    };
    RenderedJob job;
    QList<bool> settled(asked.size(), false);
    qsizetype laid_ahead = 0;   // the parcels before it are in the parts laid out ahead
    bool ahead_failed = false;  // then the whole job is laid out at the end, as it names the reason
    const auto lay_out_ahead = [&] {
        while (!ahead_failed) {
            Piece piece;
            qsizetype a = laid_ahead;
            bool whole = false;
            for (; a < asked.size() && settled[a]; ++a) {
                if (numbers[a].number.isEmpty()) continue;  // named when the job is laid out
                if (!fits(piece, a)) {
                    whole = true;
                    break;
                }
                add(piece, a);
                if (piece.parcels == kLabelsAhead) {
                    ++a;
                    whole = true;
                    break;
                }
            }
            if (!whole) return;
            QString error;
            if (!lay_out(piece, &error) || !job.AddPages(report, &error)) {
                ahead_failed = true;
                job.DropPages();
                return;
            }
            laid_ahead = a;
        }
    };
    // Each account's parcels of one sender in one application under the account's session, the sender at
    // its branch's address.
    QList<std::pair<const EwaybillCarrier*, const ReportParameters*>> used;
    for (qsizetype a = 0; a < asked.size(); ++a)
        if (!used.contains(std::pair(asked_accounts[a], asked_senders[a])))
            used.append({asked_accounts[a], asked_senders[a]});
    int answered_before = 0;
    for (const auto& [account, parameters] : std::as_const(used)) {
        QList<EwaybillParcel> mine;
        QList<qsizetype> at;
        for (qsizetype a = 0; a < asked.size(); ++a)
            if (asked_accounts[a] == account && asked_senders[a] == parameters) {
                mine.append(asked[a]);
                at.append(a);
            }
        const EwaybillSender sender{SenderValue(*parameters, QStringLiteral("发件人姓名")),
                                    SenderValue(*parameters, QStringLiteral("发件人手机")),
                                    SenderValue(*parameters, QStringLiteral("发件人电话")), account->address};
        EwaybillApplication application(store_, accounts.GatewayFor(account->cp_code, account->shop), config,
                                        *account, clock_);
        const RunWatch part{[&](int done, int) { watch.Tell(answered_before + done, int(asked.size())); },
                            watch.stopped};
        const QList<EwaybillNumber> answers = application.Apply(
            mine, sender, choices.parallelism, station.wait, part, [&](int k, const EwaybillNumber& number) {
                numbers[at[k]] = number;
                settled[at[k]] = true;
                lay_out_ahead();
            });
        for (qsizetype k = 0; k < at.size() && k < answers.size(); ++k) numbers[at[k]] = answers[k];
        answered_before += int(mine.size());
        claim.Renew();
    }
    // Stopped by the seller: no label prints, so none is half a run; the numbers taken stay with their
    // orders and the next print uses them.
    if (watch.Stopped()) {
        int kept = 0;
        for (qsizetype a = 0; a < asked.size(); ++a) {
            if (numbers[a].number.isEmpty()) continue;
            kept += numbers[a].fresh ? 1 : 0;
            for (int i : groups[asked_groups[a]]) {
                WaybillOrder numbered = orders[i];
                numbered.carrier = carrier_name;
                numbered.waybill_number = numbers[a].number;
                result.numbered.append(numbered);
            }
        }
        result.error =
            QStringLiteral("已取消，没有打印任何面单。已取到的 %1 个单号留在订单上，下次打印时直接使用")
                .arg(kept);
        return result;
    }

    // The parcels with a number print, in the order chosen; the others are named with the reason. Laid out,
    // then proved still this run's with the write-back recorded; parcels with an order another station took
    // over meanwhile (this one was stopped) are dropped and the rest laid out again. Their numbers stay
    // with their orders.
    QSet<qint64> lost_ids;
    QList<WaybillOrder> printing;
    bool first_pass = true;
    int laid_out_pages = 0;
    PrintRunSteps steps;
    steps.render = [&](RenderedJob& rendered, QString* error) {
        printing.clear();
        // The parts laid out ahead stand on the first pass; a pass after orders were lost lays out anew.
        const qsizetype from = first_pass && !ahead_failed ? laid_ahead : 0;
        if (from == 0) rendered.DropPages();
        QList<Piece> pieces;
        for (qsizetype a = 0; a < asked.size(); ++a) {
            const EwaybillNumber& number = numbers[a];
            const QList<int>& group = groups[asked_groups[a]];
            bool gone = false;
            for (int i : group) gone = gone || lost_ids.contains(orders[i].id);
            if (gone) continue;
            if (number.number.isEmpty()) {
                if (first_pass)
                    for (int i : group)
                        result.failures.append(orders[i].order_number + QStringLiteral("：") + number.error);
                continue;
            }
            if (number.fresh && first_pass) ++result.fresh;
            for (int i : group) {
                orders[i].carrier = carrier_name;
                orders[i].waybill_number = number.number;
                printing.append(orders[i]);
            }
            if (a < from) continue;
            if (pieces.isEmpty() || !fits(pieces.back(), a)) pieces.append(Piece());
            add(pieces.back(), a);
        }
        first_pass = false;
        if (printing.isEmpty()) {
            if (result.lost.isEmpty())
                *error = result.failures.isEmpty() ? QStringLiteral("没有可打印的电子面单")
                                                   : result.failures.join(QLatin1Char('\n'));
            return false;
        }
        for (const Piece& piece : std::as_const(pieces)) {
            if (!lay_out(piece, error) || !rendered.AddPages(report, error)) {
                rendered.DropPages();
                return false;
            }
        }
        laid_out_pages = rendered.PagesAdded();
        return rendered.FinishPages(report, error);
    };
    steps.write_backs = [&] { return WaybillWriteBacks(printing, true); };
    // Parcels with an order another station took over meanwhile (this one was stopped) are dropped; their
    // numbers stay with their orders.
    steps.drop_lost = [&](const QList<qint64>& lost) {
        QHash<qint64, QString> lost_numbers;
        for (const WaybillOrder& order : std::as_const(printing))
            if (lost.contains(order.id)) lost_numbers.insert(order.id, order.order_number);
        result.lost +=
            (result.lost.isEmpty() ? QString() : QStringLiteral("；")) + claim.LostText(lost_numbers);
        for (const qint64 id : lost) lost_ids.insert(id);
    };
    // The label's own size and the printer's dots: the driver rasterises the page as laid out, unscaled. A
    // job that does not go out leaves the numbers with their orders: the next print uses them again.
    const bool submitted = claim.LayOutAndSubmit(
        steps, job, printer, QStringLiteral("电子面单 ") + carrier->cp_code,
        {{QStringLiteral("PageSize"), QStringLiteral("Custom.%1mm").arg(carrier->label_size)},
         {QStringLiteral("Resolution"), QStringLiteral("%1dpi").arg(choices.dot_dpi)},
         {QStringLiteral("print-scaling"), QStringLiteral("none")}},
        &result.error);
    // Positions of orders lost to another station leave the printed ones.
    for (qsizetype k = result.positions.size() - 1; k >= 0; --k) {
        if (!lost_ids.contains(ids.value(result.positions[k]))) continue;
        result.left_out.append(result.positions.takeAt(k));
    }
    std::sort(result.left_out.begin(), result.left_out.end());
    if (!submitted) return result;
    result.pages = laid_out_pages;
    result.printed = true;

    const WaybillWriteBack written = WriteBackWaybills(claim, printing, hooks);
    result.unsaved = written.unsaved;
    result.save_error = written.save_error;
    result.orders = printing;
    result.archive_error = ArchiveWaybillJob(job, run_dir_, user_, now,
                                             QStringLiteral("电子面单 ") + carrier->cp_code, result.pages);
    return result;
}

}  // namespace oa
