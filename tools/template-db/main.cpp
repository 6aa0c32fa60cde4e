// Writes the empty order database that every new user folder starts from.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "store/OrderStore.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: oa-template-db OUTPUT.db\n");
        return 2;
    }
    const QString path = arguments[1];
    for (const QString& stale :
         QStringList{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        QFile::remove(stale);
    QString error;
    std::unique_ptr<oa::OrderStore> store = oa::OrderStore::Open(path, &error);
    // A template is copied as one file, so it must not depend on a write-ahead log beside it.
    if (!store || !store->Execute(QStringLiteral("PRAGMA journal_mode=DELETE"))) {
        std::fprintf(stderr, "oa-template-db: %s\n", qPrintable(store ? store->LastError() : error));
        return 1;
    }
    return 0;
}
