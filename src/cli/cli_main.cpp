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
#include "cli/CliShops.h"
#include "cli/CliStore.h"
#include "cli/CliUpdate.h"
#include "common/HeapTuning.h"
#include "printing/report/ReportDocument.h"
#include "update/DesktopIntegration.h"
#include "update/Version.h"

namespace {

// Sellers read Chinese: the usage is Chinese, the command words and options stay as typed.
const char* const kUsage =
    "用法：orderassistant-cli [--root 目录] --user 用户名 [--password-file 文件] 命令 [选项]\n"
    "命令：\n"
    "  status                                   各页的订单数\n"
    "  download [--forced] [--shop 店铺]         下载已付款的订单：所有启用的店铺，或只下载 --shop 给出的\n"
    "                                           店铺（--forced：强制下载三年内的订单）\n"
    "  shops                                    各店铺：名称、登录名、平台、状态、本机是否有授权\n"
    "  shop url                                 店铺授权的网址：在浏览器里用店铺的账号登录后授权\n"
    "  shop add 登录名 --code-file 文件 [--name 名称] [--colour #颜色]\n"
    "                                           用授权后网址里的 code 添加（或重新授权）店铺\n"
    "  shop pause|resume|remove 店铺             暂停、恢复或删除店铺（删除的店铺的订单留着）\n"
    "  shop sender 店铺 [发件人]                 店铺的面单用这个发件人（不给：用打印时选的）\n"
    "  shop import 用户 [--name 名称]             把本机另一个用户的订单库作为店铺导入（前后核对单数）\n"
    "  shop history 店铺 [--months N]           下载店铺近 N 个月（默认 3）已发货和交易成功的订单，供统计\n"
    "  refunds                                  核对退款订单并下载退货订单\n"
    "  print waybills --printer 打印机 [--template 模板] [--merge] [--start 单号 --step N] [--reprint] "
    "[订单]\n"
    "                                           打印快递单；不给 --template 时用上次的模板\n"
    "  print notes --printer 打印机 [--merge] [--pictures|--plain] [--reprint] [订单]\n"
    "                                           打印发货单；打印过的订单跳过，除非给出 --reprint\n"
    "  print picking --printer 打印机 [订单]       打印拿货单\n"
    "  print ewaybills [--carrier 代码] [--printer 打印机] [--merge] [--reapply] [--reprint] [订单]\n"
    "                                           打印电子面单：单号从快递公司的服务取得，默认用该快递公司\n"
    "                                           设置的标签打印机；--reapply 回收已有单号后重新取号\n"
    "  ewaybill balance                         各电子面单网点：代码、名称、余额、已分配、已回收\n"
    "  ewaybill cancel [--printed] [订单]        回收未发货订单的电子面单号；已打印的只在给出 --printed "
    "时回收\n"
    "  ship [--unprinted] [订单]                 把有快递公司的订单报为已发货；电子面单没有打印的订单\n"
    "                                           只在给出 --unprinted 时发货\n"
    "  export orders|picking --format xlsx|csv --output 文件 [订单]\n"
    "                                           导出订单或拿货单\n"
    "  render 模板 数据库 输出.pdf                用报表模板把数据库输出成 PDF（不需要 --user）\n"
    "  store show                               订单存在哪里（store 命令不需要密码）\n"
    "  store use local|服务器配置                订单存在本机文件，或存在 服务器.ini 里某个配置的 MariaDB\n"
    "                                           数据库（先检查能否连上）\n"
    "  store copy to-shared|to-local 服务器配置   在本机文件和该数据库之间复制订单\n"
    "  store init 服务器配置 --admin-user 用户名 --admin-password-file 文件\n"
    "                                           管理员的一步：建立或升级该配置的数据库，并只在那里给工作站\n"
    "                                           用户权限（不需要 --user）\n"
    "  update                                   安装升级目录里更新的、有签名的版本（不需要 --user）\n"
    "订单：--orders 单号1,单号2,... 或 --tab waiting|refunding|shipped|held|succeeded|closed|partly\n"
    "      （默认 waiting，待发货）\n"
    "结果：每行一条，用制表符分隔；给出 --json 时每行一个 JSON 对象，每笔订单一个（\"ok\": false 的带 "
    "\"error\" 原因）。\n"
    "密码：不给 --password-file 时用程序为该用户记住的密码（- 表示从标准输入读取）。--version 显示版本。\n"
    "打印快递单或电子面单后，设置里选了“打印完成后自动修改订单备注”时，和窗口一样修改卖家备注；需要平台网页\n"
    "登录（窗口里的内置浏览器）的备注会列出来，不修改。\n";

// Prints the problem, if any, then the full usage to standard error, and gives kExitUsage (64) so
// scripts can tell bad usage from a failed run.
int Usage(const QString& problem) {
    if (!problem.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(problem));
    std::fprintf(stderr, "%s", kUsage);
    return oa::kExitUsage;
}

}  // namespace

int main(int argc, char* argv[]) {
    oa::KeepFreedMemoryForReuse();
    // Printing needs a GUI application, but the command line opens no window: it always lays out off-screen,
    // so a display the shell still names after it has gone (a closed desktop, an SSH session's forward, a
    // timer's inherited environment) never stops a print or a shipment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application must be built after QT_QPA_PLATFORM is set, or the offscreen platform would
    // not be chosen.
    QGuiApplication application(argc, argv);
    // These names must be set before the writableLocation call below, because AppDataLocation is
    // built from the organization and application names.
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
    const QCommandLineOption shop(QStringLiteral("shop"), QString(), QStringLiteral("SHOP"));
    const QCommandLineOption shop_name(QStringLiteral("name"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption months(QStringLiteral("months"), QString(), QStringLiteral("N"),
                                    QStringLiteral("3"));
    const QCommandLineOption colour(QStringLiteral("colour"), QString(), QStringLiteral("COLOUR"));
    const QCommandLineOption code_file(QStringLiteral("code-file"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption printer(QStringLiteral("printer"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption template_name(QStringLiteral("template"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption merge(QStringLiteral("merge"), QString());
    const QCommandLineOption reprint(QStringLiteral("reprint"), QString());
    const QCommandLineOption carrier(QStringLiteral("carrier"), QString(), QStringLiteral("CODE"));
    const QCommandLineOption reapply(QStringLiteral("reapply"), QString());
    const QCommandLineOption printed(QStringLiteral("printed"), QString());
    const QCommandLineOption unprinted(QStringLiteral("unprinted"), QString());
    const QCommandLineOption json(QStringLiteral("json"), QString());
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
    // Every option is registered here, whatever the command. Which options are allowed with which
    // command is checked further down, not by the parser.
    parser.addOptions({help,    version,   root,          user,       password_file,
                       forced,  printer,   template_name, merge,      reprint,
                       start,   pictures,  plain,         step,       orders,
                       tab,     format,    output,        admin_user, admin_password_file,
                       carrier, reapply,   printed,       unprinted,  json,
                       shop,    shop_name, colour,        code_file,  months});
    // parse rather than process, so an unknown option returns the usage text with exit 64 instead
    // of letting Qt end the program.
    if (!parser.parse(QGuiApplication::arguments())) return Usage(parser.errorText());
    const QStringList words = parser.positionalArguments();
    // --help and --version are answered before any word is checked and need no user.
    if (parser.isSet(help)) {
        std::printf("%s", kUsage);
        return oa::kExitDone;
    }
    if (parser.isSet(version)) {
        std::printf("%s\n", qPrintable(oa::kSoftwareVersion));
        return oa::kExitDone;
    }
    if (words.isEmpty()) return Usage({});
    // render runs before a run directory is chosen or --user is checked, and takes exactly three
    // words after "render".
    if (words[0] == QLatin1String("render")) {
        if (words.size() != 4) return Usage(QStringLiteral("用法：render 模板 数据库 输出.pdf"));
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
    // ChooseRunDirectory is given only the program path and, when set, --root, never the command
    // words.
    QStringList run_arguments = {QGuiApplication::applicationFilePath()};
    if (parser.isSet(root)) run_arguments << QStringLiteral("--root") << parser.value(root);
    const oa::RunDirectory run_dir =
        oa::ChooseRunDirectory(run_arguments, QGuiApplication::applicationDirPath(),
                               QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), &error);
    // An empty root means no run directory could be used, and error holds the reason.
    if (run_dir.Root().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return oa::kExitFailed;
    }
    // update and store init run before the --user check, so they can run with no user at all.
    if (words[0] == QLatin1String("update"))
        return oa::RunUpdate(run_dir, oa::LaunchedProgramFolder(QString::fromLocal8Bit(argv[0]),
                                                                QGuiApplication::applicationDirPath()));
    if (words[0] == QLatin1String("store") && words.value(1) == QLatin1String("init")) {
        // store init needs exactly one profile word and both admin options. Its password is read
        // with the same permission rule as --password-file.
        if (words.size() != 3 || !parser.isSet(admin_user) || !parser.isSet(admin_password_file))
            return Usage(
                QStringLiteral("用法：store init 服务器配置 --admin-user 用户名 --admin-password-file 文件"));
        QString admin_password;
        if (!oa::ReadSecretFile(parser.value(admin_password_file), &admin_password, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return oa::kExitFailed;
        }
        return oa::RunStoreInit(run_dir, words[2], parser.value(admin_user), admin_password);
    }
    if (!parser.isSet(user)) return Usage(QStringLiteral("需要 --user 用户名"));
    // The other store commands need a user but no password or session, so they return before the
    // password file is read.
    if (words[0] == QLatin1String("store"))
        return oa::RunStore(run_dir, parser.value(user).trimmed(), words.mid(1));
    QString password;
    // Without --password-file the password stays empty when it reaches session.Open; the usage
    // text says the remembered password is used then.
    if (parser.isSet(password_file) && !oa::ReadSecretFile(parser.value(password_file), &password, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return oa::kExitFailed;
    }
    const QString command = words[0];
    const QString kind = words.value(1);
    oa::OrderSelection selection;
    if (parser.isSet(orders))
        selection.order_numbers = parser.value(orders).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The tab is always filled, with "waiting" as the default. Commands that take order numbers
    // receive both the numbers and the tab.
    selection.tab = parser.value(tab);
    static const QStringList kCommands = {
        QStringLiteral("status"),   QStringLiteral("download"), QStringLiteral("refunds"),
        QStringLiteral("print"),    QStringLiteral("ship"),     QStringLiteral("export"),
        QStringLiteral("ewaybill"), QStringLiteral("shops"),    QStringLiteral("shop")};
    // Only these commands need a logged-in session. render, update and store have already returned
    // by this point.
    if (!kCommands.contains(command)) return Usage(QStringLiteral("没有这个命令：") + command);
    // A word the command does not take is refused, never dropped: order numbers typed after "ship" would
    // otherwise leave the whole tab selected.
    const qsizetype takes = command == QLatin1String("shop") && kind == QLatin1String("sender") ? 4
                            : command == QLatin1String("shop") && kind != QLatin1String("url")  ? 3
                            : QStringList{QStringLiteral("print"), QStringLiteral("ewaybill"),
                                          QStringLiteral("export"), QStringLiteral("shop")}
                                    .contains(command)
                                ? 2
                                : 1;
    // For example, "ship 123" has takes 1 and two words, so "123" is reported as extra. "shop
    // sender A B" has takes 4 and passes, while "shop pause A B" has takes 3 and is refused.
    if (words.size() > takes)
        return Usage(QStringLiteral("多余的参数：") + words.mid(takes).join(QLatin1Char(' ')) +
                     QStringLiteral("（订单请用 --orders 单号1,单号2）"));
    if (command == QLatin1String("print")) {
        if (!QStringList{QStringLiteral("waybills"), QStringLiteral("notes"), QStringLiteral("picking"),
                         QStringLiteral("ewaybills")}
                 .contains(kind))
            return Usage(QStringLiteral("用法：print waybills|notes|picking|ewaybills"));
        // Every print kind except ewaybills needs --printer. ewaybills can fall back to the
        // carrier's label printer.
        if (!parser.isSet(printer) && kind != QLatin1String("ewaybills"))
            return Usage(QStringLiteral("需要 --printer 打印机"));
        if (parser.isSet(pictures) && parser.isSet(plain))
            return Usage(QStringLiteral("--pictures 和 --plain 只能给一个"));
    }
    // Every shop kind except url and sender needs exactly one word after it. sender takes one or
    // two, and add also needs --code-file. A bare "shop" has an empty kind and lands here.
    if (command == QLatin1String("shop") &&
        (!QStringList{QStringLiteral("url"), QStringLiteral("add"), QStringLiteral("pause"),
                      QStringLiteral("resume"), QStringLiteral("remove"), QStringLiteral("sender"),
                      QStringLiteral("history"), QStringLiteral("import")}
              .contains(kind) ||
         (kind != QLatin1String("url") && kind != QLatin1String("sender") && words.size() != 3) ||
         (kind == QLatin1String("sender") && words.size() != 3 && words.size() != 4) ||
         (kind == QLatin1String("add") && !parser.isSet(code_file))))
        return Usage(QStringLiteral(
            "用法：shop url | shop add 登录名 --code-file 文件 | shop pause|resume|remove 店铺 | "
            "shop sender 店铺 [发件人] | shop history 店铺 [--months N] | shop import 用户 [--name 名称]"));
    if (command == QLatin1String("ewaybill") && kind != QLatin1String("balance") &&
        kind != QLatin1String("cancel"))
        return Usage(QStringLiteral("用法：ewaybill balance|cancel"));
    // export needs a known kind, an --output file, and a format of xlsx or csv (xlsx when no
    // --format is given).
    if (command == QLatin1String("export") &&
        ((kind != QLatin1String("picking") && kind != QLatin1String("orders")) || !parser.isSet(output) ||
         !QStringList{QStringLiteral("xlsx"), QStringLiteral("csv")}.contains(parser.value(format))))
        return Usage(QStringLiteral("用法：export orders|picking --format xlsx|csv --output 文件"));

    // The user name is trimmed here as it is for the store commands, so both see the same user.
    oa::CliSession session(run_dir, parser.value(user).trimmed());
    session.output = oa::CliOutput(parser.isSet(json));
    // The session is opened only after all of the usage checks above, so bad usage never logs in.
    if (!session.Open(password, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return oa::kExitFailed;
    }
    if (command == QLatin1String("status")) return oa::RunStatus(session);
    if (command == QLatin1String("download"))
        return oa::RunDownload(session, parser.isSet(forced), parser.value(shop).trimmed());
    if (command == QLatin1String("shops")) return oa::RunShops(session);
    if (command == QLatin1String("shop") && kind == QLatin1String("url")) return oa::RunShopUrl(session);
    if (command == QLatin1String("shop") && kind == QLatin1String("add"))
        return oa::RunShopAdd(session, words[2], parser.value(shop_name), parser.value(colour),
                              parser.value(code_file));
    if (command == QLatin1String("shop") && kind == QLatin1String("history")) {
        bool number = false;
        // --months defaults to "3". A non-number is refused as usage after the session has opened.
        const int count = parser.value(months).toInt(&number);
        if (!number) return Usage(QStringLiteral("--months 要一个数"));
        return oa::RunShopHistory(session, words[2], count);
    }
    if (command == QLatin1String("shop") && kind == QLatin1String("import"))
        return oa::RunShopImport(session, words[2], parser.value(shop_name));
    if (command == QLatin1String("shop") && kind == QLatin1String("sender"))
        return oa::RunShopSender(session, words[2], words.value(3));
    // By this point only pause, resume and remove are left, and RunShopState maps them itself.
    if (command == QLatin1String("shop")) return oa::RunShopState(session, kind, words[2]);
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
    // print is the only command left, and its kind was checked above.
    oa::PrintRequest request;
    request.kind = kind;
    request.printer = parser.value(printer);
    request.template_name = parser.value(template_name);
    request.merge = parser.isSet(merge);
    request.start = parser.value(start);
    // toInt gives 0 for a non-number, which the check below refuses. With no --step the value is
    // "1".
    request.step = parser.value(step).toInt();
    request.reprint = parser.isSet(reprint);
    request.carrier = parser.value(carrier).trimmed();
    request.reapply = parser.isSet(reapply);
    // pictures is set only when --pictures or --plain is given; otherwise the request keeps its
    // default.
    if (parser.isSet(pictures) || parser.isSet(plain)) request.pictures = parser.isSet(pictures);
    // For example, "--step 0" or "--step x" both give 0 and are refused as usage before RunPrint
    // runs.
    if (request.step < 1) return Usage(QStringLiteral("--step 是从 1 起的整数"));
    return oa::RunPrint(session, selection, request);
}
