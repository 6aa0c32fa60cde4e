#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace oa {

class CliSession;

// Exit codes: 0 all done, 1 done in part (some orders failed; they are named), 2 failed, 64 bad usage.
inline constexpr int kExitDone = 0;
inline constexpr int kExitPartial = 1;
inline constexpr int kExitFailed = 2;
inline constexpr int kExitUsage = 64;

// Progress and problems to standard error; results, a line each, to standard output.
void Err(const QString& text);
void Out(const QString& text);

// Which orders a command works on: the numbers given, or every order of a tab.
struct OrderSelection {
    QStringList order_numbers;
    QString tab = QStringLiteral("waiting");
};

struct PrintRequest {
    QString kind;  // waybills, notes, picking
    QString printer;
    QString template_name;  // waybills: the carrier template
    bool merge = false;
    QString start;  // waybills: the first number; none keeps the orders' numbers
    int step = 1;
    // Orders printed before (by this station or another) are left out unless asked for again: a scheduled
    // job never prints a parcel twice by accident.
    bool reprint = false;
    // notes: with product pictures or without; unset takes the window's last choice.
    std::optional<bool> pictures;
    // ewaybills: the carrier's e-waybill code (the first set up when empty), and 重新取号: recycle the live
    // numbers and apply for new ones.
    QString carrier;
    bool reapply = false;
};

int RunStatus(CliSession& session);
// Every active shop, or the one named (its name or login).
int RunDownload(CliSession& session, bool forced, const QString& shop = {});
int RunRefunds(CliSession& session);
int RunPrint(CliSession& session, const OrderSelection& selection, const PrintRequest& request);
// Orders holding an electronic waybill whose label never printed ship only when unprinted.
int RunShip(CliSession& session, const OrderSelection& selection, bool unprinted = false);
// ewaybill balance: each branch's balance and counts at the service; ewaybill cancel: 回收单号.
int RunEwaybillBalance(CliSession& session);
// Numbers whose labels were printed are recycled only when printed.
int RunEwaybillCancel(CliSession& session, const OrderSelection& selection, bool printed = false);
int RunExportOrders(CliSession& session, const OrderSelection& selection, const QString& format,
                    const QString& output);
int RunExportPicking(CliSession& session, const OrderSelection& selection, const QString& format,
                     const QString& output);

}  // namespace oa
