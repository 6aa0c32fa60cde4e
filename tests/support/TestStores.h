#pragma once

// The order tests run on both stores: SQLite files in a temporary folder and, given a private MariaDB
// server, shared databases on it. The same name opens the same store again.
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "store/OrderStore.h"
#include "support/AccountServerFixture.h"

class TestStores {
  public:
    explicit TestStores(const AccountServerFixture* server = nullptr) : server_(server) {}

    bool Shared() const { return server_ != nullptr; }
    const AccountServerFixture* Server() const { return server_; }
    const char* Name() const { return server_ ? "MariaDB" : "SQLite"; }
    // A name is a file in the temporary folder, or an absolute path kept as it is.
    QString FilePath(const QString& name) const {
        return QDir::isAbsolutePath(name) ? name : dir_.filePath(name);
    }

    std::unique_ptr<oa::OrderStore> Open(const QString& name) {
        QString error;
        std::unique_ptr<oa::OrderStore> store =
            server_ ? oa::OrderStore::OpenShared(server_->OrderStoreProfile(Database(name)), &error)
                    : oa::OrderStore::Open(FilePath(name), &error);
        if (!store) qWarning("%s store %s did not open: %s", Name(), qPrintable(name), qPrintable(error));
        return store;
    }

    // A statement the store's own user may not run (a trigger, a schema change): as the administrator on a
    // shared store, on the store's own connection for a file.
    bool AsAdmin(const QString& name, oa::OrderStore& store, const QString& sql) {
        return server_ ? server_->AdminSql(Database(name), sql) : store.Execute(sql);
    }

    // The database a shared store of this name lives in, made on first use.
    QString Database(const QString& name) {
        qsizetype index = names_.indexOf(name);
        if (index < 0) {
            names_.append(name);
            index = names_.size() - 1;
        }
        const QString database = QStringLiteral("oa_orders_%1").arg(index);
        if (!set_up_.contains(database) && server_->SetUpStore(database)) set_up_.append(database);
        return database;
    }

  private:
    const AccountServerFixture* server_;
    QTemporaryDir dir_;
    QStringList names_;
    QStringList set_up_;
};

// Runs the test object once per store: first on SQLite, then on a private MariaDB server.
template <typename Test>
int RunOnBothStores(int argc, char** argv) {
    int failures = 0;
    {
        TestStores stores;
        Test test(stores);
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        AccountServerFixture server;
        TestStores stores(&server);
        Test test(stores);
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures;
}
