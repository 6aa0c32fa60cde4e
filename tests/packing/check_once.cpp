// A packing bench in a process of its own on a shared store, for the tests of two stations: it scans one
// label, prints what the bench said ("<kind> <text>"), and keeps the parcel on its bench until a line comes
// on its input. usage: check_once STATION LABEL HOST PORT USER PASSWORD DATABASE CA_FILE
#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <iostream>
#include <string>

#include "common/Clock.h"
#include "config/ServerProfiles.h"
#include "packing/PackingBench.h"
#include "store/OrderStore.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 9) return 2;
    oa::ServerProfile profile;
    profile.name = arguments[7];
    profile.host = arguments[3];
    profile.port = arguments[4];
    profile.user = arguments[5];
    profile.password = arguments[6];
    profile.database = arguments[7];
    profile.tls = true;
    profile.ca_file = arguments[8];
    QString error;
    auto store = oa::OrderStore::OpenShared(profile, &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    oa::SystemClock clock;
    oa::Station station;
    station.name = arguments[1];
    station.user = QStringLiteral("packer-") + arguments[1];
    oa::PackingBench bench({*store, station, clock, true, {}});
    const oa::PackingVerdict verdict = bench.Scan(arguments[2]);
    std::printf("%d %s\n", static_cast<int>(verdict.kind), verdict.text.toUtf8().constData());
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    bench.Drop();
    return 0;
}
