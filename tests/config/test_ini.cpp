/*
 * Checks the INI helpers through real files in a temporary folder. The tests cover which names can
 * be stored, case-insensitive lookup, and defaults for missing files, sections and keys. They also
 * cover section order and deletion, the GB18030 and CRLF format written, files made by other
 * programs, keeping lines the helpers do not parse, replacement by rename, and owner-only
 * permissions. Two local helpers read and write raw bytes, so a test can lay out a file exactly
 * and check the exact bytes a write produced. Each slot uses its own file names, so no slot
 * depends on another's files.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "common/TextCodec.h"
#include "config/AtomicFile.h"
#include "config/IniFile.h"

using namespace oa;

namespace {

// A missing or unreadable file gives an empty array, so a byte comparison then fails rather than
// the test stopping.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so each call replaces the whole file. A failed open is recorded as a
// failure, and QVERIFY returns from this helper before anything is written.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

class IniTest : public QObject {
    Q_OBJECT
  private:
    // One temporary folder serves the whole object and is removed with it; slots that need an
    // empty folder make their own.
    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    // Names the file cannot hold as themselves: brackets, '=', a comment start, blanks around, and any
    // control character (C0 or DEL), which a reader would drop or split at and so write into another name's
    // section.
    void safeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << QStringLiteral("顺丰速运") << true;
        QTest::newRow("inner blank") << QStringLiteral("中通 快递") << true;
        QTest::newRow("bracket") << QStringLiteral("[顺丰]") << false;
        QTest::newRow("equals") << QStringLiteral("a=b") << false;
        QTest::newRow("comment") << QStringLiteral(";顺丰") << false;
        QTest::newRow("trailing blank") << QStringLiteral("顺丰 ") << false;
        // Control characters are rejected wherever they appear: at the start for SOH, inside for
        // the tab, and at the end for DEL.
        QTest::newRow("SOH") << QString(QChar(0x01) + QStringLiteral("顺丰")) << false;
        QTest::newRow("tab inside") << QStringLiteral("顺\t丰") << false;
        QTest::newRow("DEL") << QString(QStringLiteral("顺丰") + QChar(0x7F)) << false;
        QTest::newRow("newline") << QStringLiteral("顺丰\n[x]") << false;
    }
    void safeNames() {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(IsIniSafeName(name), safe);
    }

    void namesMatchWithoutCase() {
        const QString path = Path(QStringLiteral("配置文件.ini"));
        QVERIFY(
            WriteIni(path, QStringLiteral("Seller"), QStringLiteral("Accesstoken"), QStringLiteral("tok-1")));
        QCOMPARE(ReadIni(path, QStringLiteral("seller"), QStringLiteral("accesstoken")),
                 QStringLiteral("tok-1"));
        // Leading blanks and tabs in the requested names are ignored as well as case.
        QCOMPARE(ReadIni(path, QStringLiteral("  SELLER"), QStringLiteral("\taccessTOKEN")),
                 QStringLiteral("tok-1"));
        // A write under another case replaces the value and keeps the spelling in the file.
        QVERIFY(
            WriteIni(path, QStringLiteral("seller"), QStringLiteral("ACCESSTOKEN"), QStringLiteral("tok-2")));
        QCOMPARE(ReadIni(path, QStringLiteral("Seller"), QStringLiteral("Accesstoken")),
                 QStringLiteral("tok-2"));
        // The exact bytes show the format: the first spelling of each name, no blanks around =,
        // and CRLF line ends.
        QCOMPARE(ReadBytes(path), QByteArray("[Seller]\r\nAccesstoken=tok-2\r\n"));
    }

    // A file in a folder that does not exist reads as the given default, or as an empty string
    // when none is given, and has no sections.
    void missingThingsReadAsDefault() {
        const QString missing = Path(QStringLiteral("nope/none.ini"));
        QCOMPARE(ReadIni(missing, QStringLiteral("a"), QStringLiteral("b")), QString());
        QCOMPARE(ReadIni(missing, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("4")),
                 QStringLiteral("4"));
        QVERIFY(IniSectionNames(missing).isEmpty());
        const QString path = Path(QStringLiteral("present.ini"));
        QVERIFY(WriteIni(path, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
        // In an existing file, a missing key and a missing section both fall back to the default.
        QCOMPARE(ReadIni(path, QStringLiteral("s"), QStringLiteral("other"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(ReadIni(path, QStringLiteral("t"), QStringLiteral("k"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    void sectionsInFileOrderAndDeletion() {
        const QString path = Path(QStringLiteral("发件人信息.ini"));
        for (const QString& name : {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")})
            QVERIFY(WriteIni(path, name, QStringLiteral("姓名"), name));
        // This key is written after two more sections were added, so it must be placed inside 张三's
        // section.
        QVERIFY(WriteIni(path, QStringLiteral("张三"), QStringLiteral("电话"), QStringLiteral("0571")));
        QCOMPARE(IniSectionNames(path),
                 (QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}));
        QVERIFY(DeleteIniSection(path, QStringLiteral("李四")));
        QCOMPARE(IniSectionNames(path), (QStringList{QStringLiteral("张三"), QStringLiteral("王五")}));
        // The second key joined its own section, not the end of the file.
        QCOMPARE(ReadIni(path, QStringLiteral("张三"), QStringLiteral("电话")), QStringLiteral("0571"));
        QCOMPARE(ReadIni(path, QStringLiteral("王五"), QStringLiteral("姓名")), QStringLiteral("王五"));
        // Deleting a section that is absent still reports success.
        QVERIFY(DeleteIniSection(path, QStringLiteral("不存在")));
    }

    void writesGb18030WithCrlf() {
        const QString path = Path(QStringLiteral("gbk.ini"));
        QVERIFY(WriteIni(path, QStringLiteral("自动款号"), QStringLiteral("款号位置"), QStringLiteral("后")));
        // The file must equal the GB18030 encoding of the expected text, CRLF line ends included.
        QCOMPARE(ReadBytes(path), EncodeGb18030(QStringLiteral("[自动款号]\r\n款号位置=后\r\n")));
        // A character beyond GBK survives instead of turning into "?".
        QVERIFY(WriteIni(path, QStringLiteral("自动款号"), QStringLiteral("备注"), QStringLiteral("😀")));
        QCOMPARE(ReadIni(path, QStringLiteral("自动款号"), QStringLiteral("备注")), QStringLiteral("😀"));
    }

    void readsForeignFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        // [宝贝简称] / 韩版外套=外套 as written by a Windows program in GBK, with LF only, and with a BOM.
        const QByteArray gbk = QByteArray::fromHex("5bb1a6b1b4bcf2b3c65d0d0abaabb0e6cde2ccd73dcde2ccd70d0a");
        QTest::newRow("gbk crlf") << gbk;
        // The LF row replaces every CRLF, and the next row drops the final two bytes, the last
        // line's CRLF.
        QTest::newRow("gbk lf") << QByteArray(gbk).replace("\r\n", "\n");
        QTest::newRow("gbk no final newline") << gbk.left(gbk.size() - 2);
        // With a UTF-8 byte-order mark in front, the same text must read the same as the GBK rows.
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") +
                                          QStringLiteral("[宝贝简称]\n韩版外套=外套\n").toUtf8();
        // Blanks around the brackets, names and value, a ';' comment line and quotes around the
        // value must all be stripped.
        QTest::newRow("blanks and quotes")
            << EncodeGb18030(QStringLiteral("  [ 宝贝简称 ]  \r\n ; note\r\n 韩版外套 = \"外套\" \r\n"));
    }
    void readsForeignFiles() {
        QFETCH(QByteArray, bytes);
        const QString path = Path(QStringLiteral("foreign.ini"));
        WriteBytes(path, bytes);
        // Every row must yield the same value and exactly one section.
        QCOMPARE(ReadIni(path, QStringLiteral("宝贝简称"), QStringLiteral("韩版外套")),
                 QStringLiteral("外套"));
        QCOMPARE(IniSectionNames(path), QStringList{QStringLiteral("宝贝简称")});
    }

    void keepsUnknownLinesAndValuesStayOneLine() {
        const QString path = Path(QStringLiteral("keep.ini"));
        // The file starts with a comment before any section and has a blank line between sections.
        WriteBytes(path, QByteArray("; comment\r\n[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"));
        QVERIFY(WriteIni(path, QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("line1\nline2")));
        // The new key goes right after the section's last key, before the blank line. Its line
        // break becomes a space so the value stays on one line, and every other line is kept byte
        // for byte.
        QCOMPARE(ReadBytes(path),
                 QByteArray("; comment\r\n[a]\r\nx=1\r\nz=line1 line2\r\n\r\n[b]\r\ny=2\r\n"));
        QCOMPARE(ReadIni(path, QStringLiteral("b"), QStringLiteral("y")), QStringLiteral("2"));
    }

    void writeReplacesAtomically() {
        // The write goes to a temporary file that is renamed over the old one: no stray files, no partial
        // file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.ini"));
        // Twenty writes, each adding a key, must leave only a.ini in the folder and all twenty
        // keys in it.
        for (int i = 0; i < 20; ++i)
            QVERIFY(WriteIni(path, QStringLiteral("s"), QStringLiteral("k%1").arg(i), QString::number(i)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.ini")});
        QCOMPARE(IniDocument::Load(path).Keys(QStringLiteral("s")).size(), qsizetype(20));
        // A folder in the way of the file makes the write fail and leaves the folder alone.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("b.ini")));
        QVERIFY(!WriteIni(dir.filePath(QStringLiteral("b.ini")), QStringLiteral("s"), QStringLiteral("k"),
                          QStringLiteral("v")));
    }

    // Files with tokens and passwords are their owner's from the first byte, new or replaced; others stay
    // readable, and an owner-only folder is made so.
    void secretsAreOwnerOnly() {
        QTemporaryDir dir;
        // Keeps only Qt's owner, group and other permission flags, dropping the user flags, which
        // depend on who runs the test.
        const auto mode = [](const QString& path) { return QFileInfo(path).permissions() & 0x7077; };
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
        // The file's folder does not exist yet, so the write must create it.
        const QString secret = dir.filePath(QStringLiteral("配置文件/配置文件.ini"));
        QVERIFY(WriteIni(secret, QStringLiteral("u"), QStringLiteral("Accesstoken"), QStringLiteral("t"),
                         FileAccess::kOwnerOnly));
        QCOMPARE(mode(secret), owner);
        const QString old = dir.filePath(QStringLiteral("服务器.ini"));
        WriteBytes(old, "[a]\r\n");
        QVERIFY(QFile::setPermissions(old, owner | QFile::ReadGroup | QFile::ReadOther));
        // An existing file that group and others could read must lose those bits when rewritten as
        // owner-only.
        QVERIFY(WriteIni(old, QStringLiteral("a"), QStringLiteral("密码"), QStringLiteral("p"),
                         FileAccess::kOwnerOnly));
        QCOMPARE(mode(old), owner);
        const QString plain = dir.filePath(QStringLiteral("快递单.ini"));
        QVERIFY(WriteIni(plain, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
        // Without kOwnerOnly, group and others are expected to keep read access.
        QCOMPARE(mode(plain), owner | QFile::ReadGroup | QFile::ReadOther);
        const QString folder = dir.filePath(QStringLiteral("用户/seller"));
        // The new nested folder must get read, write and search for the owner alone.
        QVERIFY(MakeOwnerOnlyFolder(folder));
        QCOMPARE(mode(folder), owner | QFile::ExeOwner);
        QVERIFY(
            QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther));
        // A folder that others were later given access to is narrowed back to owner-only.
        QVERIFY(MakeOwnerOnlyFolder(folder));
        QCOMPARE(mode(folder), owner | QFile::ExeOwner);
        // An owner-only file in a folder not there yet makes that folder owner-only too.
        const QString inside = dir.filePath(QStringLiteral("用户/new/默认设置.ini"));
        QVERIFY(WriteIni(inside, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"),
                         FileAccess::kOwnerOnly));
        QCOMPARE(mode(QFileInfo(inside).absolutePath()), owner | QFile::ExeOwner);
    }
};

// Generates main, which runs every private slot without creating an application object.
QTEST_APPLESS_MAIN(IniTest)
#include "test_ini.moc"
