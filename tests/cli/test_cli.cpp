// The command line runs the seller's day against the account server, the simulated platform and the
// private print queue, as a scheduled job would, with the results the windows give.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "common/TextCodec.h"
#include "config/CarrierFile.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "config/UserSettings.h"
#include "printing/SenderProfiles.h"
#include "store/OrderStore.h"
#include "support/AccountServerFixture.h"
#include "support/PdfTools.h"
#include "support/PlatformSim.h"
#include "support/PrintServer.h"

using namespace oa;

// Drives the command-line binary named by the OA_CLI environment variable as a child process
// against an account server fixture, a simulated platform and a private print queue. The main test
// is one long run because each step relies on the orders, settings and files the earlier steps
// leave in the shared run root.
class CliTest : public QObject {
    Q_OBJECT
    QTemporaryDir print_dir_;
    // Members are destroyed in reverse order, so the print server goes before print_dir_, the
    // folder it was started on.
    std::unique_ptr<PrintServer> printers_;
    // The run root handed to every command as --root; it also holds the password file, the
    // grant-code file and the exported files.
    QTemporaryDir dir_;

    struct Result {
        int code = -1;
        QString out;
        QString err;
    };
    // Every call runs as demo_seller with the same run root and password file, and the test's own
    // arguments follow these fixed options.
    Result Cli(const QStringList& arguments) {
        QProcess cli;
        cli.start(qEnvironmentVariable("OA_CLI"),
                  QStringList{QStringLiteral("--root"), dir_.path(), QStringLiteral("--user"),
                              QStringLiteral("demo_seller"), QStringLiteral("--password-file"),
                              dir_.filePath(QStringLiteral("password"))} +
                      arguments);
        // A command may take up to three minutes before its exit code and both output streams are
        // read.
        cli.waitForFinished(180000);
        return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
                QString::fromUtf8(cli.readAllStandardError())};
    }

    // --json: one object per line.
    static QList<QJsonObject> Objects(const QString& out) {
        QList<QJsonObject> objects;
        // Blank lines are skipped; a line that is not a JSON object yields an empty QJsonObject
        // rather than stopping the test.
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            objects.append(QJsonDocument::fromJson(line.toUtf8()).object());
        return objects;
    }

  private slots:
    void initTestCase() {
        printers_ = std::make_unique<PrintServer>(print_dir_.path());
        // Without a running print queue no print step could be checked, so the whole case stops
        // here.
        QVERIFY(printers_->Started());
    }
    void cleanupTestCase() { printers_.reset(); }

    // A display the shell still names after it has gone (a closed desktop, an SSH forward) stops nothing:
    // the command line never uses one.
    void aDisplayThatIsGoneStopsNothing() {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A display number with no server behind it, with the xcb platform forced, would make any
        // GUI start-up fail at once.
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4242"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        cli.setProcessEnvironment(environment);
        cli.start(qEnvironmentVariable("OA_CLI"), {QStringLiteral("--version")});
        QVERIFY(cli.waitForFinished(60000));
        // On failure the child's standard error is shown as the message.
        QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0,
                 cli.readAllStandardError().constData());
        QVERIFY(!cli.readAllStandardOutput().trimmed().isEmpty());
    }

    void theDayFromTheCommandLine() {
        AccountServerFixture accounts;
        PlatformSim sim(QJsonObject{});
        // The account server's OAuth address is pointed at the simulated platform, so logins made
        // through it reach the simulator.
        accounts.Sql(QStringLiteral("UPDATE ravizadu_Appkey SET URL='%1/oauth'").arg(sim.Base()));
        QVERIFY(SeedRunDirectory(dir_.path(), qEnvironmentVariable("OA_RUN_DIR")));
        const RunDirectory run_dir(dir_.path());
        accounts.WriteProfile(run_dir.ServerIni());
        // The open platform, the trading site and the IP lookup all point at the simulator; the
        // lookup answers on /ip, which later sets each shipment's operator IP.
        for (const auto& [key, value] : {std::pair{QStringLiteral("开放平台"), sim.Base()},
                                         {QStringLiteral("交易网站"), sim.Base()},
                                         {QStringLiteral("IP查询"), sim.Base() + QStringLiteral("/ip")}})
            QVERIFY(WriteIni(run_dir.GlobalSettingsIni(), QStringLiteral("服务地址"), key, value));
        QFile password(dir_.filePath(QStringLiteral("password")));
        QVERIFY(password.open(QIODevice::WriteOnly));
        password.write("demo123\n");
        password.close();
        // The password file must be mode 600 before any command can log in.
        password.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

        // A password file others can read is refused, as ssh refuses such a key.
        password.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        Result refused = Cli({QStringLiteral("status")});
        // Exit code 2 is for a refused setup; the message names the chmod fix.
        QCOMPARE(refused.code, 2);
        QVERIFY2(refused.err.contains(QStringLiteral("chmod 600")), qPrintable(refused.err));
        password.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // Exit code 64 marks a usage error, as in the sysexits convention.
        QCOMPARE(Cli({QStringLiteral("bogus")}).code, 64);
        // Order numbers typed as words are refused, not dropped with the whole tab shipped instead.
        const Result stray = Cli({QStringLiteral("ship"), QStringLiteral("2301000000301")});
        QCOMPARE(stray.code, 64);
        QVERIFY2(stray.err.contains(QStringLiteral("--orders")), qPrintable(stray.err));
        // This first download fills the user's order store that the later steps read.
        Result result = Cli({QStringLiteral("download")});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        // The platform no longer takes the token, young as it is: the run renews it, as the window does, and
        // goes on.
        const qsizetype renewals =
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/system.oauth2/refreshToken/")).size();
        sim.Fault(QStringLiteral("expire-tokens"));
        result = Cli({QStringLiteral("download")});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QVERIFY2(result.err.contains(QStringLiteral("自动获取新的授权")), qPrintable(result.err));
        QCOMPARE(sim.RequestsTo(QStringLiteral("/openapi/param2/1/system.oauth2/refreshToken/")).size(),
                 renewals + 1);
        result = Cli({QStringLiteral("status")});
        QCOMPARE(result.code, 0);
        // The first line of plain status output is the waiting tab; its count is read from the
        // third tab-separated field onward.
        const QString waiting_line = result.out.split(QLatin1Char('\n')).first();
        const int waiting = waiting_line.section(QLatin1Char('\t'), 2).toInt();
        // At least four waiting orders are needed for the four orders used below.
        QVERIFY2(waiting >= 4, qPrintable(result.out));
        const QList<QJsonObject> tabs =
            Objects(Cli({QStringLiteral("--json"), QStringLiteral("status")}).out);
        // The JSON status gives one object per tab, seven in all, and its waiting count must match
        // the plain output.
        QCOMPARE(tabs.size(), qsizetype(7));
        QCOMPARE(tabs[0][QStringLiteral("tab")].toString(), QStringLiteral("waiting"));
        QCOMPARE(tabs[0][QStringLiteral("count")].toInt(), waiting);

        // Four orders: waybills merged from YT1000, notes, the picking list printed and exported, shipped.
        auto store = OrderStore::Open(run_dir.UserDatabase(QStringLiteral("demo_seller")), nullptr);
        QStringList day;
        // The four most recently paid orders still waiting to be sent form the day's batch.
        RecordCursor cursor = store->Query(QStringLiteral(
            "SELECT 订单号 FROM 订单详表 WHERE 订单状态='waitsellersend' ORDER BY 付款时间 DESC LIMIT 4"));
        while (cursor.Next()) day.append(cursor.Text(QStringLiteral("订单号")));
        cursor.Close();
        // The batch is joined with commas, the form --orders takes.
        const QString orders = day.join(QLatin1Char(','));
        // The offsets the window keeps for this printer move the page 20 mm right, as from the window.
        QVERIFY(WriteIni(run_dir.UserSettingsIni(QStringLiteral("demo_seller")), QStringLiteral("打印机偏移"),
                         QStringLiteral("OA-PDFX"), QStringLiteral("20")));
        // Merged waybills are numbered from YT1000, and the output has one line per order naming
        // the carrier and its number.
        result = Cli({QStringLiteral("print"), QStringLiteral("waybills"), QStringLiteral("--printer"),
                      QStringLiteral("OA-PDF"), QStringLiteral("--template"), QStringLiteral("圆通速递"),
                      QStringLiteral("--merge"), QStringLiteral("--start"), QStringLiteral("YT1000"),
                      QStringLiteral("--orders"), orders});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QCOMPARE(result.out.count(QStringLiteral("\t圆通速递\tYT")), 4);
        result = Cli({QStringLiteral("print"), QStringLiteral("notes"), QStringLiteral("--printer"),
                      QStringLiteral("OA-PDF"), QStringLiteral("--orders"), orders});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        result = Cli({QStringLiteral("print"), QStringLiteral("picking"), QStringLiteral("--printer"),
                      QStringLiteral("OA-PDF"), QStringLiteral("--orders"), orders});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        // Waybills, notes and the picking list each give one job; the waybill job is the first in
        // the queue.
        QTRY_COMPARE_WITH_TIMEOUT(printers_->Jobs().size(), qsizetype(3), 20000);
        // The job is kept in the archive, and its page stands 20 mm right of the same list rendered bare.
        const QStringList archived =
            QDir(run_dir.UserFolder(QStringLiteral("demo_seller")) + QStringLiteral("打印存档"))
                .entryList({QStringLiteral("*.pdf")});
        // Exactly one of the three jobs lands in the user's print archive.
        QCOMPARE(archived.size(), qsizetype(1));
        const QString bare = dir_.filePath(QStringLiteral("bare.pdf"));
        // The render command draws the waybill template from the user database with no printer
        // offset, giving the baseline position.
        result = Cli({QStringLiteral("render"), run_dir.WaybillTemplate(QStringLiteral("圆通速递")),
                      run_dir.UserDatabase(QStringLiteral("demo_seller")), bare});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        const QString first_job = printers_->Jobs().first();
        QPointF printed;
        QPointF unmoved;
        // A null point means the word was not found, so each order number is tried until one
        // appears in both PDFs.
        for (const QString& number : day) {
            printed = PdfWordPosition(first_job, number);
            unmoved = PdfWordPosition(bare, number);
            if (!printed.isNull() && !unmoved.isNull()) break;
        }
        QVERIFY(!printed.isNull() && !unmoved.isNull());
        // 20 mm is 20 / 25.4 × 72 ≈ 56.7 points; up to 1.5 points of error is allowed.
        QVERIFY2(qAbs(printed.x() - unmoved.x() - 20 / 25.4 * 72) < 1.5,
                 qPrintable(QStringLiteral("%1 %2").arg(printed.x()).arg(unmoved.x())));
        // The offset is horizontal only, so the vertical position must match exactly.
        QCOMPARE(printed.y(), unmoved.y());
        const QString csv = dir_.filePath(QStringLiteral("picking.csv"));
        result =
            Cli({QStringLiteral("export"), QStringLiteral("picking"), QStringLiteral("--format"),
                 QStringLiteral("csv"), QStringLiteral("--output"), csv, QStringLiteral("--orders"), orders});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QVERIFY(QFileInfo(csv).size() > 0);
        const QString orders_csv = dir_.filePath(QStringLiteral("orders.csv"));
        result = Cli({QStringLiteral("export"), QStringLiteral("orders"), QStringLiteral("--format"),
                      QStringLiteral("csv"), QStringLiteral("--output"), orders_csv,
                      QStringLiteral("--orders"), orders});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QFile exported(orders_csv);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // The first three bytes, the size of a UTF-8 byte-order mark, are dropped before decoding;
        // rows end in CRLF.
        const QStringList lines =
            QString::fromUtf8(exported.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // One header row plus one row for each of the four orders.
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[0].startsWith(QStringLiteral("宝贝名称,")));
        for (const QString& number : day) QVERIFY(lines.join(QLatin1Char('\n')).contains(number));

        // The "error" fault makes the simulator refuse shipments; the result below shows one of
        // the four refused.
        sim.Fault(QStringLiteral("error"));
        // Only shipment calls made by this run are checked, so the earlier count is kept as the
        // starting index.
        const qsizetype shipments_before =
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder")).size();
        result = Cli({QStringLiteral("ship"), QStringLiteral("--json"), QStringLiteral("--orders"), orders});
        // Each shipment names the operator's public IP, as from the window.
        const QJsonArray shipments =
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder"));
        QVERIFY(shipments.size() > shipments_before);
        for (qsizetype i = shipments_before; i < shipments.size(); ++i)
            QCOMPARE(shipments[i][QStringLiteral("params")][QStringLiteral("operatorIp")].toString(),
                     QStringLiteral("127.0.0.1"));
        // A run where some orders fail exits with 1, not 0.
        QCOMPARE(result.code, 1);
        // The summary reports four sent, three succeeded and one failed.
        QVERIFY2(result.err.contains(QStringLiteral("发送完成4条，成功3条，失败1条")),
                 qPrintable(result.err));
        // One object per order, the refused one with the platform's reason.
        const QList<QJsonObject> shipped = Objects(result.out);
        QCOMPARE(shipped.size(), qsizetype(4));
        QStringList refused_orders;
        for (const QJsonObject& order : shipped) {
            // Every reported order must belong to the day's batch; successful ones are skipped.
            QVERIFY(day.contains(order[QStringLiteral("order")].toString()));
            if (order[QStringLiteral("ok")].toBool()) continue;
            refused_orders.append(order[QStringLiteral("order")].toString());
            QVERIFY2(!order[QStringLiteral("error")].toString().isEmpty(), qPrintable(result.out));
        }
        // Exactly one order is refused.
        QCOMPARE(refused_orders.size(), qsizetype(1));
        // Orders of the day now stand on two pages: named together they are refused, nothing sent.
        QCOMPARE(Cli({QStringLiteral("ship"), QStringLiteral("--orders"), orders}).code, 64);
        // The waiting page: only the refused order has a carrier, so only it goes.
        result = Cli({QStringLiteral("ship"), QStringLiteral("--tab"), QStringLiteral("waiting")});
        // On failure both output streams are shown, since the cause may be in either one.
        QVERIFY2(result.code == 0, qPrintable(result.out + result.err));

        // The store and the platform as the windows leave them.
        for (const QString& number : day) {
            RecordCursor row =
                store->Query(QStringLiteral("SELECT * FROM 订单详表 WHERE 订单号=?"), {number});
            QVERIFY(row.Next());
            // Each order of the batch is now waiting for the buyer to receive it, carries a YT
            // waybill and shows its delivery note as printed.
            QCOMPARE(row.Text(QStringLiteral("订单状态")), QStringLiteral("waitbuyerreceive"));
            QVERIFY(row.Text(QStringLiteral("运单号")).startsWith(QStringLiteral("YT")));
            QVERIFY(row.Text(QStringLiteral("发货单打印状态")).startsWith(QStringLiteral("已打印")));
        }
        const QStringList jobs = printers_->Jobs();
        // The waybill job holds every order number of the batch.
        for (const QString& number : day) QVERIFY(PdfText(jobs[0]).contains(number));
        result = Cli({QStringLiteral("status")});
        // Shipping took exactly the four batch orders out of the waiting tab.
        QCOMPARE(result.out.split(QLatin1Char('\n')).first().section(QLatin1Char('\t'), 2).toInt(),
                 waiting - 4);
        // Electronic waybills from the command line: the balance, three labels, one number given back, and a
        // shipment of the other two with the carrier's platform id and the service's numbers.
        QVERIFY(WriteIni(run_dir.GlobalSettingsIni(), QStringLiteral("服务地址"),
                         QStringLiteral("电子面单网关"), sim.Base() + QStringLiteral("/router/rest")));
        {
            // The ZTO carrier's settings are written and saved inside their own block, before the
            // next commands read them from disk.
            UserSettings settings(run_dir, QStringLiteral("demo_seller"));
            EwaybillConfig config;
            config.app_key = QStringLiteral("oa-waybill-demo");
            config.app_secret = QStringLiteral("oa-waybill-demo-secret");
            EwaybillCarrier zto;
            zto.cp_code = QStringLiteral("ZTO");
            zto.session = QStringLiteral("demo-waybill-session");
            zto.printer = QStringLiteral("OA-PDF");
            config.carriers = {zto};
            settings.SetEwaybill(config);
            QVERIFY(settings.Save());
        }
        // The carrier refuses a parcel without the sender's name and phone: said before any number is taken.
        result = Cli({QStringLiteral("print"), QStringLiteral("ewaybills"), QStringLiteral("--tab"),
                      QStringLiteral("waiting")});
        // The missing sender is reported with exit code 2.
        QVERIFY2(result.code == 2 && result.err.contains(QStringLiteral("请先填写发件人信息")),
                 qPrintable(result.err));
        SenderProfile sender;
        sender.name = QStringLiteral("王五");
        sender.mobile = QStringLiteral("13700000000");
        // Saving a sender with a name and a mobile number clears the earlier refusal.
        QVERIFY(SenderProfiles(run_dir, QStringLiteral("demo_seller")).Save(sender));
        result = Cli({QStringLiteral("ewaybill"), QStringLiteral("balance")});
        // The balance is printed as one tab-separated line per carrier branch.
        QVERIFY2(result.out.contains(QStringLiteral("ZTO\t571001\t杭州滨江网点\t500\t")),
                 qPrintable(result.out));
        QStringList labels;
        // The four shipped orders are no longer waiting, so these three are new ones.
        cursor = store->Query(QStringLiteral(
            "SELECT 订单号 FROM 订单详表 WHERE 订单状态='waitsellersend' ORDER BY 付款时间 DESC LIMIT 3"));
        while (cursor.Next()) labels.append(cursor.Text(QStringLiteral("订单号")));
        cursor.Close();
        result = Cli({QStringLiteral("print"), QStringLiteral("ewaybills"), QStringLiteral("--orders"),
                      labels.join(QLatin1Char(','))});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        // One output line per label, each naming the carrier.
        QCOMPARE(result.out.count(QStringLiteral("\t中通快递\t")), 3);
        // All three labels go to the queue as a single job.
        QTRY_COMPARE_WITH_TIMEOUT(printers_->Jobs().size(), jobs.size() + 1, 20000);
        // A printed label may be on a parcel: its number goes back only when the command says so.
        result = Cli(
            {QStringLiteral("ewaybill"), QStringLiteral("cancel"), QStringLiteral("--orders"), labels[0]});
        // Without --printed the cancel exits 1, gives back no number and says the label is already
        // printed.
        QVERIFY2(result.code == 1 && result.out.contains(QStringLiteral("recycled\t0")) &&
                     result.err.contains(QStringLiteral("已经打印")),
                 qPrintable(result.err));
        // With --printed the same number is given back.
        result = Cli({QStringLiteral("ewaybill"), QStringLiteral("cancel"), QStringLiteral("--printed"),
                      QStringLiteral("--orders"), labels[0]});
        QVERIFY2(result.code == 0 && result.out.contains(QStringLiteral("recycled\t1")),
                 qPrintable(result.err));
        // An order with a refund takes no number, said before anything is asked of the service.
        cursor =
            store->Query(QStringLiteral("SELECT 订单号 FROM 订单详表 WHERE 订单状态='waitsellersend' AND "
                                        "运单号='' ORDER BY 付款时间 LIMIT 1"));
        QVERIFY(cursor.Next());
        const QString refunding = cursor.Text(QStringLiteral("订单号"));
        cursor.Close();
        QVERIFY(store->Execute(
            QStringLiteral("UPDATE 订单详表 SET 订单状态='waitselleragree' WHERE 订单号=?"), {refunding}));
        // Requests are cleared so any call to the waybill service would show up.
        sim.ClearRequests();
        result = Cli(
            {QStringLiteral("print"), QStringLiteral("ewaybills"), QStringLiteral("--orders"), refunding});
        QVERIFY2(result.code != 0 && result.err.contains(QStringLiteral("有退款")), qPrintable(result.err));
        // The refusal comes before any request to the waybill gateway.
        QVERIFY(sim.RequestsTo(QStringLiteral("/router/rest")).isEmpty());
        // A label that never printed (the queue refused it) holds its order back from shipment unless told.
        QVERIFY(store->Execute(QStringLiteral("UPDATE 订单详表 SET 快递单打印状态='未打印' WHERE 订单号=?"),
                               {labels[1]}));
        result =
            Cli({QStringLiteral("ship"), QStringLiteral("--json"), QStringLiteral("--orders"), labels[1]});
        // The held order exits 1 and still gets its JSON object, and no shipment call is made.
        QVERIFY2(result.code == 1 && result.err.contains(QStringLiteral("电子面单还没有打印")),
                 qPrintable(result.err));
        const QList<QJsonObject> held = Objects(result.out);
        QCOMPARE(held.size(), qsizetype(1));
        QCOMPARE(held[0][QStringLiteral("order")].toString(), labels[1]);
        QVERIFY(!held[0][QStringLiteral("ok")].toBool());
        QVERIFY(held[0][QStringLiteral("error")].toString().contains(QStringLiteral("电子面单还没有打印")));
        QVERIFY(sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder"))
                    .isEmpty());
        sim.ClearRequests();
        // --unprinted lets labels[1] go; labels[0] is left out because its number was given back.
        result = Cli({QStringLiteral("ship"), QStringLiteral("--unprinted"), QStringLiteral("--orders"),
                      labels.mid(1).join(QLatin1Char(','))});
        QVERIFY2(result.code == 0, qPrintable(result.out + result.err));
        const QString zto_id =
            CarrierFile::Load(run_dir).Value(QStringLiteral("中通快递"), QStringLiteral("id"));
        const QJsonArray sent =
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder"));
        // One shipment per order, each with the carrier's platform id from the carrier file and
        // the number the simulated service issued.
        QCOMPARE(sent.size(), 2);
        for (const QJsonValue& call : sent) {
            QCOMPARE(call[QStringLiteral("params")][QStringLiteral("logisticsCompanyId")].toString(), zto_id);
            QVERIFY(call[QStringLiteral("params")][QStringLiteral("logisticsBillNo")].toString().startsWith(
                QStringLiteral("73")));
        }

        // A second shop from the command line: added with the code its login brought back (read from a
        // file), downloaded with the own shop in one run or alone by name, paused out of the download.
        QCOMPARE(Objects(Cli({QStringLiteral("--json"), QStringLiteral("shops")}).out).size(), 1);
        QFile code(dir_.filePath(QStringLiteral("code")));
        QVERIFY(code.open(QIODevice::WriteOnly));
        // The grant code comes from a login on the simulator and is kept in a mode-600 file, like
        // the password.
        code.write(sim.GrantCode(QStringLiteral("demo_factory"), QStringLiteral("demo123")).toUtf8());
        code.close();
        code.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        result = Cli({QStringLiteral("shop"), QStringLiteral("add"), QStringLiteral("demo_factory"),
                      QStringLiteral("--name"), QStringLiteral("工厂店"), QStringLiteral("--code-file"),
                      code.fileName()});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        const QList<QJsonObject> shops =
            Objects(Cli({QStringLiteral("--json"), QStringLiteral("shops")}).out);
        // The new shop is listed second under its given name and is already authorised.
        QCOMPARE(shops.size(), 2);
        QCOMPARE(shops[1][QStringLiteral("shop")].toString(), QStringLiteral("工厂店"));
        QVERIFY(shops[1][QStringLiteral("authorised")].toBool());
        QList<QJsonObject> parts = Objects(Cli({QStringLiteral("--json"), QStringLiteral("download")}).out);
        QCOMPARE(parts.size(), 3);  // a row per shop, then the count
        QVERIFY(parts[0][QStringLiteral("ok")].toBool() && parts[1][QStringLiteral("ok")].toBool());
        // The second shop's download stored orders of its own.
        QVERIFY(parts[1][QStringLiteral("stored")].toInt() > 0);
        parts = Objects(Cli({QStringLiteral("--json"), QStringLiteral("download"), QStringLiteral("--shop"),
                             QStringLiteral("工厂店")})
                            .out);
        // --shop limits the download to the named shop, which comes first.
        QCOMPARE(parts[0][QStringLiteral("shop")].toString(), QStringLiteral("工厂店"));
        // The shop's own sender: a profile the seller keeps, or none.
        QCOMPARE(Cli({QStringLiteral("shop"), QStringLiteral("sender"), QStringLiteral("工厂店"),
                      QStringLiteral("没有这个人")})
                     .code,
                 2);
        QCOMPARE(
            Cli({QStringLiteral("shop"), QStringLiteral("sender"), QStringLiteral("工厂店"), sender.name})
                .code,
            0);
        // The shop list now shows the sender linked to the shop.
        QCOMPARE(
            Objects(Cli({QStringLiteral("--json"), QStringLiteral("shops")}).out)[1][QStringLiteral("sender")]
                .toString(),
            sender.name);
        // Its history for the statistics; a month count that is no number is refused.
        result = Cli({QStringLiteral("shop"), QStringLiteral("history"), QStringLiteral("工厂店"),
                      QStringLiteral("--months"), QStringLiteral("6")});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        // A month count that is not a number is a usage error.
        QCOMPARE(Cli({QStringLiteral("shop"), QStringLiteral("history"), QStringLiteral("工厂店"),
                      QStringLiteral("--months"), QStringLiteral("six")})
                     .code,
                 64);
        // The user's own shop, named by its login, cannot be paused.
        QCOMPARE(Cli({QStringLiteral("shop"), QStringLiteral("pause"), QStringLiteral("demo_seller")}).code,
                 2);
        QCOMPARE(Cli({QStringLiteral("shop"), QStringLiteral("pause"), QStringLiteral("工厂店")}).code, 0);
        // After the pause only the own shop's row and the count remain.
        parts = Objects(Cli({QStringLiteral("--json"), QStringLiteral("download")}).out);
        QCOMPARE(parts.size(), 2);
        // Adding demo_factory without --name or --code-file is a usage error.
        QCOMPARE(Cli({QStringLiteral("shop"), QStringLiteral("add"), QStringLiteral("demo_factory")}).code,
                 64);
    }
};

// QTEST_GUILESS_MAIN creates a core application without a GUI, which gives QProcess and the QTRY
// waits their event loop.
QTEST_GUILESS_MAIN(CliTest)
#include "test_cli.moc"
