// orderassistant-updater: installs the version the update folder offers, signed by the vendor, into an
// installation that updates in place, then starts the program again.
//   orderassistant-updater --folder URL --name NAME --root DIR [--restart]
// The package is verified with the installation's own key (UpdateInstaller::InstalledKey).
// Exit status 0 when installed, 1 when refused or failed (the reason on standard error), 2 on bad usage.
// With --restart the program is started again either way; after a failure it gets --update-failed REASON.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QProcess>
#include <cstdio>

#include "common/Notifier.h"
#include "platform/HttpClient.h"
#include "update/UpdateCheck.h"
#include "update/UpdateInstaller.h"

namespace {

class StderrNotifier : public oa::Notifier {
  public:
    void Notify(const QString& text, const QString&) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Installs the signed update the vendor's update folder offers."));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("the update folder"),
                                    QStringLiteral("URL"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("the software name"),
                                  QStringLiteral("NAME"));
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("the installation"),
                                  QStringLiteral("DIR"));
    const QCommandLineOption restart(QStringLiteral("restart"), QStringLiteral("start the program again"));
    parser.addOptions({folder, name, root, restart});
    parser.process(application);
    if (!parser.isSet(folder) || !parser.isSet(name) || !parser.isSet(root)) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    const QString base = parser.value(folder);
    StderrNotifier notifier;
    QNetworkAccessManager network;
    oa::HttpClient http(network, notifier, oa::HttpLimits{30000, 600000, 512LL * 1024 * 1024});
    // The version text and the signature are a few lines: read under a limit of their own, so a huge one is
    // refused after 64 KB instead of the package's 512 MB.
    oa::HttpClient small(network, notifier, oa::HttpLimits{30000, 60000, 64 * 1024});
    oa::UpdateInstaller installer(parser.value(root));
    QString why;
    bool installed = false;
    const QString build = oa::BuildNumber(
        QString::fromUtf8(small.SimpleDownload(base + parser.value(name) + QStringLiteral(".txt"))));
    if (build.isEmpty()) {
        why = QStringLiteral("读取版本号错误，请先检查网络");
    } else {
        const QString package_name = oa::UpdatePackageName(parser.value(name), build);
        const QByteArray signature = small.SimpleDownload(base + package_name + QStringLiteral(".sig"));
        const QByteArray package = http.SimpleDownload(base + package_name);
        if (package.isEmpty())
            why = QStringLiteral("升级包下载失败：") + http.LastFailure();
        else
            installed = installer.Install(package, signature, parser.value(name), build, &why);
    }
    if (installed)
        std::printf("installed %s\n", qPrintable(build));
    else
        std::fprintf(stderr, "%s\n", qPrintable(why));
    if (parser.isSet(restart)) {
        QStringList arguments;
        if (!installed) arguments << QStringLiteral("--update-failed") << why;
        QProcess::startDetached(installer.Program(), arguments);
    }
    return installed ? 0 : 1;
}
