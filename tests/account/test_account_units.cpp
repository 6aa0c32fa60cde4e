/*
 * Unit tests of the account pieces: PasswordCipher round trips and tags, password_hash salting and
 * format, AccountService's weak-password rule, and ServerProfiles saving, listing, defaults, TLS
 * defaults and file permissions. Each test that touches files works in its own QTemporaryDir, and
 * QTEST_APPLESS_MAIN runs them without an application object.
 */
#include <QTemporaryDir>
#include <QTest>

#include "account/AccountService.h"
#include "account/PasswordCipher.h"
#include "account/PasswordHash.h"
#include "config/ServerProfiles.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"

using namespace oa;

class AccountUnitsTest : public QObject {
    Q_OBJECT
  private slots:
    void cipher() {
        const PasswordCipher cipher(0xA5);
        const QString key = QStringLiteral("订单密钥");
        const QString tag = PasswordCipher::KeyTag(key);
        QCOMPARE(tag.size(), qsizetype(9));
        // An empty text enciphers to the nine-character key tag alone, and the tag alone deciphers
        // to empty.
        QCOMPARE(cipher.Encipher(QString(), key), tag);
        QCOMPARE(cipher.Decipher(tag, key), QString());
        const QString abc = cipher.Encipher(QStringLiteral("abc"), key);
        // Three characters give six hex digits before the tag.
        QCOMPARE(abc, QStringLiteral("C4C7C6") + tag);
        QCOMPARE(cipher.Decipher(abc, key), QStringLiteral("abc"));
        // Lower-case hex in the body deciphers the same.
        QCOMPARE(cipher.Decipher(abc.left(6).toLower() + tag, key), QStringLiteral("abc"));
        // A wrong key or a body that is not hex yields empty, not garbage.
        QCOMPARE(cipher.Decipher(abc, QStringLiteral("别的钥匙")), QString());
        QCOMPARE(cipher.Decipher(QStringLiteral("ZZ") + tag, key), QString());
        // The demo app row on the account server deciphers to the simulator's demo app.
        QCOMPARE(
            cipher.Decipher(QStringLiteral("949595959595956AD785E9D"), QStringLiteral("ordivo-demo-app")),
            QStringLiteral("1000000"));
        // A character outside the basic plane survives the round trip.
        QCOMPARE(cipher.Decipher(cipher.Encipher(QStringLiteral("密码😀"), key), key),
                 QStringLiteral("密码😀"));
    }

    void hashes() {
        // 1000 iterations keep the test quick; without a count, Make uses the 100000 that the
        // prefix check asserts.
        const QString stored = password_hash::Make(QStringLiteral("s3cret!"), 1000);
        QVERIFY(password_hash::IsHash(stored));
        QVERIFY(password_hash::Verify(stored, QStringLiteral("s3cret!")));
        QVERIFY(!password_hash::Verify(stored, QStringLiteral("s3cret")));
        // Two hashes of the same password differ because each gets its own salt.
        QVERIFY(password_hash::Make(QStringLiteral("x"), 1000) !=
                password_hash::Make(QStringLiteral("x"), 1000));  // salted
        QVERIFY(password_hash::Make(QStringLiteral("x")).startsWith(QStringLiteral("pbkdf2-sha256$100000$")));
        // A malformed iteration count, or an enciphered value that is no hash, never verifies.
        QVERIFY(!password_hash::Verify(QStringLiteral("pbkdf2-sha256$x$00$00"), QStringLiteral("x")));
        QVERIFY(!password_hash::Verify(QStringLiteral("C4F479878A94543F9"), QStringLiteral("abc")));
    }

    void weakPasswords_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("weak");
        // The rows show that five ASCII letters are too short while three Chinese characters pass,
        // and that a listed common password is weak regardless of length.
        QTest::newRow("5 bytes") << QStringLiteral("abcde") << true;
        QTest::newRow("7 ascii, not listed") << QStringLiteral("abcdefg") << false;
        QTest::newRow("listed") << QStringLiteral("123456") << true;
        QTest::newRow("three chinese") << QStringLiteral("好密码") << false;
    }
    void weakPasswords() {
        QFETCH(QString, password);
        QFETCH(bool, weak);
        QTemporaryDir dir;
        const RunDirectory run(dir.path());
        // Default AccountSettings, so only the built-in rule applies.
        QCOMPARE(AccountService(run, AccountSettings()).IsWeak(password), weak);
    }

    void serverProfiles() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("服务器.ini"));
        const ServerProfiles profiles(ini);
        QVERIFY(profiles.Names().isEmpty());
        // A file that does not exist yet gives no names and no startup profile.
        QVERIFY(!profiles.StartupProfile());
        auto profile = [](const QString& name, const QString& host, const QString& port,
                          const QString& user) {
            return ServerProfile{name, host, port, user, QString(), QString(), false};
        };
        ServerProfile a =
            profile(QStringLiteral("A"), QStringLiteral("10.0.0.1"), QString(), QStringLiteral("u"));
        ServerProfile b = profile(QStringLiteral("B"), QStringLiteral("10.0.0.2"), QStringLiteral("3307"),
                                  QStringLiteral("u"));
        QCOMPARE(profiles.Save(&a), ServerProfiles::SaveResult::kSaved);
        // Saving an empty port fills in 3306 and writes it back into the passed profile.
        QCOMPARE(a.port, QStringLiteral("3306"));
        QCOMPARE(profiles.Save(&b), ServerProfiles::SaveResult::kSaved);
        a.host = QStringLiteral("10.0.0.9");
        QCOMPARE(profiles.Save(&a), ServerProfiles::SaveResult::kSaved);
        // Saving A again updates it in place; the list keeps one entry per name, with a trailing
        // separator.
        QCOMPARE(ReadIni(ini, QStringLiteral("列表"), QStringLiteral("列表")), QStringLiteral("A|B|"));
        QCOMPARE(profiles.Read(QStringLiteral("A")).host, QStringLiteral("10.0.0.9"));
        // Without a default the first listed profile starts; with one, that one.
        QCOMPARE(profiles.StartupProfile()->name, QStringLiteral("A"));
        QVERIFY(profiles.SetDefaultName(QStringLiteral("B")));
        QCOMPARE(profiles.StartupProfile()->port, QStringLiteral("3307"));
        // "my server" is appended with its space; a name listed without spaces is not listed twice.
        ServerProfile spaced = profile(QStringLiteral("my server"), QStringLiteral("h"), QStringLiteral("1"),
                                       QStringLiteral("u"));
        QCOMPARE(profiles.Save(&spaced), ServerProfiles::SaveResult::kSaved);
        QCOMPARE(profiles.Names(),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("my server")}));
        ServerProfile spaced_a =
            profile(QStringLiteral(" A"), QStringLiteral("h"), QStringLiteral("1"), QStringLiteral("u"));
        // " A" counts as the listed "A", so the count stays three.
        QCOMPARE(profiles.Save(&spaced_a), ServerProfiles::SaveResult::kSaved);
        QCOMPARE(profiles.Names().size(), qsizetype(3));
        ServerProfile missing =
            profile(QStringLiteral(" "), QStringLiteral("h"), QString(), QStringLiteral("u"));
        // A blank name, host or user is refused with its own result and leaves the list unchanged.
        QCOMPARE(profiles.Save(&missing), ServerProfiles::SaveResult::kNoName);
        missing = profile(QStringLiteral("C"), QString(), QString(), QStringLiteral("u"));
        QCOMPARE(profiles.Save(&missing), ServerProfiles::SaveResult::kNoHost);
        missing = profile(QStringLiteral("C"), QStringLiteral("h"), QString(), QStringLiteral(" "));
        QCOMPARE(profiles.Save(&missing), ServerProfiles::SaveResult::kNoUser);
        QCOMPARE(profiles.Names().size(), qsizetype(3));
        // TLS: what was saved, and without a saved choice, on for every host that is not this computer.
        QVERIFY(!profiles.Read(QStringLiteral("A")).tls);
        a.tls = true;
        a.ca_file = QStringLiteral("/etc/oa/ca.pem");
        QCOMPARE(profiles.Save(&a), ServerProfiles::SaveResult::kSaved);
        QVERIFY(profiles.Read(QStringLiteral("A")).tls);
        QCOMPARE(profiles.Read(QStringLiteral("A")).ca_file, QStringLiteral("/etc/oa/ca.pem"));
        // Only an IP is written for section T, so tls comes from the host: off for 127.x, ::1 and
        // localhost in any case, on otherwise.
        for (const auto& [host, tls] :
             {std::pair{QStringLiteral("db.example.com"), true}, std::pair{QStringLiteral("10.0.0.1"), true},
              std::pair{QStringLiteral("127.0.0.1"), false}, std::pair{QStringLiteral("127.8.0.1"), false},
              std::pair{QStringLiteral("::1"), false}, std::pair{QStringLiteral("LocalHost"), false}}) {
            WriteIni(ini, QStringLiteral("T"), QStringLiteral("IP"), host);
            QCOMPARE(profiles.Read(QStringLiteral("T")).tls, tls);
        }
        // Deleting removes only the entry equal to the name; the default keeps its value.
        QVERIFY(profiles.Remove(QStringLiteral("B")));
        QCOMPARE(profiles.Names(), (QStringList{QStringLiteral("A"), QStringLiteral("my server")}));
        // Removing B leaves the default naming B, so StartupProfile falls back to the first
        // listed, A.
        QCOMPARE(profiles.DefaultName(), QStringLiteral("B"));
        QCOMPARE(profiles.StartupProfile()->name, QStringLiteral("A"));
        // The file holds a database password: its owner only.
        QVERIFY(!(QFile::permissions(ini) & QFile::ReadOther));
    }
};

QTEST_APPLESS_MAIN(AccountUnitsTest)
#include "test_account_units.moc"
