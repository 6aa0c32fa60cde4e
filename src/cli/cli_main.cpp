// orderassistant-cli: the seller's day without windows, for scheduled jobs. Progress goes to standard
// error, results to standard output; the exit code tells done (0), done in part (1), failed (2) and bad
// usage (64) apart.
#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "cli/CliStore.h"
#include "cli/CliUpdate.h"
#include "common/HeapTuning.h"
#include "printing/report/ReportDocument.h"
#include "update/DesktopIntegration.h"
#include "update/Version.h"

namespace {

const char* const kUsage =
    "usage: orderassistant-cli [--root DIR] --user NAME [--password-file FILE] COMMAND [options]\n"
    "commands:\n"
    "  status                                   the orders of each tab\n"
    "  download [--forced]                      download the paid orders\n"
    "  refunds                                  re-check refunds and download the refund orders\n"
    "  print waybills --printer NAME [--template NAME] [--merge] [--start NUMBER --step N] [--reprint] "
    "[ORDERS]\n"
    "                                           the template last printed with unless --template\n"
    "  print notes --printer NAME [--merge] [--pictures|--plain] [--reprint] [ORDERS]\n"
    "                                           orders printed before are left out unless --reprint\n"
    "  print picking --printer NAME [ORDERS]\n"
    "  print ewaybills [--carrier CODE] [--printer NAME] [--merge] [--reapply] [--reprint] [ORDERS]\n"
    "                                           electronic waybills: numbers from the carrier's service, "
    "labels\n"
    "                                           on the carrier's label printer unless --printer; --reapply "
    "recycles\n"
    "                                           the numbers held and applies for new ones\n"
    "  ewaybill balance                         each e-waybill branch: code, name, balance, allocated, "
    "cancelled\n"
    "  ewaybill cancel [--printed] [ORDERS]     recycle the electronic waybill numbers of unshipped orders;\n"
    "                                           labels printed already only with --printed\n"
    "  ship [--unprinted] [ORDERS]              report the orders with a carrier as shipped; an electronic\n"
    "                                           waybill whose label never printed only with --unprinted\n"
    "  export orders|picking --format xlsx|csv --output FILE [ORDERS]\n"
    "  render TEMPLATE DATABASE OUTPUT.pdf      a report template over a database, to PDF (no --user "
    "needed)\n"
    "  store show                               where the user's orders live (no password needed for store)\n"
    "  store use local|PROFILE                  keep them in the local file, or in the MariaDB database of "
    "a\n"
    "                                           profile of 服务器.ini (checked first)\n"
    "  store copy to-shared|to-local PROFILE    copy the orders between the local file and that database\n"
    "  store init PROFILE --admin-user NAME --admin-password-file FILE\n"
    "                                           the administrator's step: make or upgrade the profile's "
    "database\n"
    "                                           and give its user the stations' rights there alone (no "
    "--user)\n"
    "  update                                   install the newer signed version the update folder offers "
    "(no --user)\n"
    "ORDERS: --orders N1,N2,... or --tab waiting|refunding|shipped|held|succeeded|closed|partly (default "
    "waiting)\n"
    "The password is the one the program remembers for the user unless --password-file gives one (- reads\n"
    "it from standard input). --version prints the version.\n"
    "Memos on the platform are not updated: that needs the platform login of the window.\n";

int Usage(const QString& problem) {
    if (!problem.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(problem));
    std::fprintf(stderr, "%s", kUsage);
    return oa::kExitUsage;
}

}  // namespace

int main(int argc, char* argv[]) {
    oa::KeepFreedMemoryForReuse();
    // Printing needs a GUI application; without a display it works off-screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("OrderAssistant"));
    QGuiApplication::setOrganizationName(QStringLiteral("Ordivo"));
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("usage"));
    const QCommandLineOption version(QStringLiteral("version"), QString());
    const QCommandLineOption root(QStringLiteral("root"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption user(QStringLiteral("user"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption password_file(QStringLiteral("password-file"), QString(),
                                           QStringLiteral("FILE"));
    const QCommandLineOption forced(QStringLiteral("forced"), QString());
    const QCommandLineOption printer(QStringLiteral("printer"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption template_name(QStringLiteral("template"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption merge(QStringLiteral("merge"), QString());
    const QCommandLineOption reprint(QStringLiteral("reprint"), QString());
    const QCommandLineOption carrier(QStringLiteral("carrier"), QString(), QStringLiteral("CODE"));
    const QCommandLineOption reapply(QStringLiteral("reapply"), QString());
    const QCommandLineOption printed(QStringLiteral("printed"), QString());
    const QCommandLineOption unprinted(QStringLiteral("unprinted"), QString());
    const QCommandLineOption pictures(QStringLiteral("pictures"), QString());
    const QCommandLineOption plain(QStringLiteral("plain"), QString());
    const QCommandLineOption start(QStringLiteral("start"), QString(), QStringLiteral("NUMBER"));
    const QCommandLineOption step(QStringLiteral("step"), QString(), QStringLiteral("N"),
                                  QStringLiteral("1"));
    const QCommandLineOption orders(QStringLiteral("orders"), QString(), QStringLiteral("LIST"));
    const QCommandLineOption tab(QStringLiteral("tab"), QString(), QStringLiteral("TAB"),
                                 QStringLiteral("waiting"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"),
                                    QStringLiteral("xlsx"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption admin_user(QStringLiteral("admin-user"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption admin_password_file(QStringLiteral("admin-password-file"), QString(),
                                                 QStringLiteral("FILE"));
    parser.addOptions({help,    version,  root,          user,       password_file,
                       forced,  printer,  template_name, merge,      reprint,
                       start,   pictures, plain,         step,       orders,
                       tab,     format,   output,        admin_user, admin_password_file,
                       carrier, reapply,  printed,       unprinted});
    if (!parser.parse(QGuiApplication::arguments())) return Usage(parser.errorText());
    const QStringList words = parser.positionalArguments();
    if (parser.isSet(help)) {
        std::printf("%s", kUsage);
        return oa::kExitDone;
    }
    if (parser.isSet(version)) {
        std::printf("%s\n", qPrintable(oa::kSoftwareVersion));
        return oa::kExitDone;
    }
    if (words.isEmpty()) return Usage({});
    if (words[0] == QLatin1String("render")) {
        if (words.size() != 4) return Usage(QStringLiteral("render TEMPLATE DATABASE OUTPUT.pdf"));
        oa::ReportDocument report;
        report.SetConnection(words[2]);
        if (!report.LoadFromFile(words[1]) || !report.RenderToPdf(words[3])) {
            std::fprintf(stderr, "%s\n", qPrintable(report.LastError()));
            return oa::kExitFailed;
        }
        std::printf("pages\t%d\n", report.PageCount());
        return oa::kExitDone;
    }
    QString error;
    QStringList run_arguments = {QGuiApplication::applicationFilePath()};
    if (parser.isSet(root)) run_arguments << QStringLiteral("--root") << parser.value(root);
    const oa::RunDirectory run_dir =
        oa::ChooseRunDirectory(run_arguments, QGuiApplication::applicationDirPath(),
                               QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), &error);
    if (run_dir.Root().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return oa::kExitFailed;
    }
    if (words[0] == QLatin1String("update"))
        return oa::RunUpdate(run_dir, oa::LaunchedProgramFolder(QString::fromLocal8Bit(argv[0]),
                                                                QGuiApplication::applicationDirPath()));
    if (words[0] == QLatin1String("store") && words.value(1) == QLatin1String("init")) {
        if (words.size() != 3 || !parser.isSet(admin_user) || !parser.isSet(admin_password_file))
            return Usage(QStringLiteral("store init PROFILE --admin-user NAME --admin-password-file FILE"));
        QString admin_password;
        if (!oa::ReadSecretFile(parser.value(admin_password_file), &admin_password, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return oa::kExitFailed;
        }
        return oa::RunStoreInit(run_dir, words[2], parser.value(admin_user), admin_password);
    }
    if (!parser.isSet(user)) return Usage(QStringLiteral("--user is needed"));
    if (words[0] == QLatin1String("store"))
        return oa::RunStore(run_dir, parser.value(user).trimmed(), words.mid(1));
    QString password;
    if (parser.isSet(password_file) && !oa::ReadSecretFile(parser.value(password_file), &password, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return oa::kExitFailed;
    }
    const QString command = words[0];
    const QString kind = words.value(1);
    oa::OrderSelection selection;
    if (parser.isSet(orders))
        selection.order_numbers = parser.value(orders).split(QLatin1Char(','), Qt::SkipEmptyParts);
    selection.tab = parser.value(tab);
    static const QStringList kCommands = {QStringLiteral("status"),  QStringLiteral("download"),
                                          QStringLiteral("refunds"), QStringLiteral("print"),
                                          QStringLiteral("ship"),    QStringLiteral("export"),
                                          QStringLiteral("ewaybill")};
    if (!kCommands.contains(command)) return Usage(QStringLiteral("unknown command ") + command);
    if (command == QLatin1String("print")) {
        if (!QStringList{QStringLiteral("waybills"), QStringLiteral("notes"), QStringLiteral("picking"),
                         QStringLiteral("ewaybills")}
                 .contains(kind))
            return Usage(QStringLiteral("print waybills|notes|picking|ewaybills"));
        if (!parser.isSet(printer) && kind != QLatin1String("ewaybills"))
            return Usage(QStringLiteral("--printer is needed"));
        if (parser.isSet(pictures) && parser.isSet(plain))
            return Usage(QStringLiteral("--pictures or --plain, not both"));
    }
    if (command == QLatin1String("ewaybill") && kind != QLatin1String("balance") &&
        kind != QLatin1String("cancel"))
        return Usage(QStringLiteral("ewaybill balance|cancel"));
    if (command == QLatin1String("export") &&
        ((kind != QLatin1String("picking") && kind != QLatin1String("orders")) || !parser.isSet(output) ||
         !QStringList{QStringLiteral("xlsx"), QStringLiteral("csv")}.contains(parser.value(format))))
        return Usage(QStringLiteral("export orders|picking --format xlsx|csv --output FILE"));

    oa::CliSession session(run_dir, parser.value(user).trimmed());
    if (!session.Open(password, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return oa::kExitFailed;
    }
    if (command == QLatin1String("status")) return oa::RunStatus(session);
    if (command == QLatin1String("download")) return oa::RunDownload(session, parser.isSet(forced));
    if (command == QLatin1String("refunds")) return oa::RunRefunds(session);
    if (command == QLatin1String("ship")) return oa::RunShip(session, selection, parser.isSet(unprinted));
    if (command == QLatin1String("ewaybill") && kind == QLatin1String("balance"))
        return oa::RunEwaybillBalance(session);
    if (command == QLatin1String("ewaybill"))
        return oa::RunEwaybillCancel(session, selection, parser.isSet(printed));
    if (command == QLatin1String("export") && kind == QLatin1String("orders"))
        return oa::RunExportOrders(session, selection, parser.value(format), parser.value(output));
    if (command == QLatin1String("export"))
        return oa::RunExportPicking(session, selection, parser.value(format), parser.value(output));
    oa::PrintRequest request;
    request.kind = kind;
    request.printer = parser.value(printer);
    request.template_name = parser.value(template_name);
    request.merge = parser.isSet(merge);
    request.start = parser.value(start);
    request.step = parser.value(step).toInt();
    request.reprint = parser.isSet(reprint);
    request.carrier = parser.value(carrier).trimmed();
    request.reapply = parser.isSet(reapply);
    if (parser.isSet(pictures) || parser.isSet(plain)) request.pictures = parser.isSet(pictures);
    if (request.step < 1) return Usage(QStringLiteral("--step is a whole number from 1"));
    return oa::RunPrint(session, selection, request);
}
