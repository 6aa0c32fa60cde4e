#include "update/DesktopIntegration.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace oa {
namespace {

// Exec= quoting as freedesktop launchers read it: the whole argument in double quotes, with the quote, the
// backtick, the dollar and the backslash each escaped by a backslash.
QString QuotedArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// String values escape the backslash and line breaks; Exec's own quoting comes on top.
QString Escaped(QString value) {
    return value.replace(QLatin1String("\\"), QLatin1String("\\\\"))
        .replace(QLatin1String("\n"), QLatin1String("\\n"))
        .replace(QLatin1String("\r"), QLatin1String("\\r"));
}

}  // namespace

QString DesktopEntryText(const QString& program, const QString& icon) {
    return QStringLiteral(
               "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Ordivo订单助理\n"
               "Comment=1688 订单打印与发货\nExec=") +
           Escaped(QuotedArgument(program)) + QStringLiteral("\nIcon=") + Escaped(icon) +
           QStringLiteral("\nTerminal=false\nCategories=Office;\n");
}

bool CreateDesktopShortcut(const QString& desktop_folder, const QString& program, const QString& icon,
                           QString* why) {
    if (desktop_folder.isEmpty() || !QDir().mkpath(desktop_folder)) {
        if (why) *why = QStringLiteral("找不到桌面文件夹");
        return false;
    }
    const QString path = QDir(desktop_folder).filePath(kDesktopEntryName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(DesktopEntryText(program, icon).toUtf8()) < 0 ||
        !file.commit()) {
        if (why) *why = file.errorString();
        return false;
    }
    // Desktops launch only launchers marked executable.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

QString LaunchedProgramFolder(const QString& argv0, const QString& fallback) {
    QString program = argv0;
    if (!program.contains(QLatin1Char('/'))) program = QStandardPaths::findExecutable(program);
    if (program.isEmpty()) return fallback;
    if (QDir::isRelativePath(program)) {
        // The kernel's working directory is the resolved one (…/versions/1005/bin); the shell's $PWD keeps
        // the path as typed (…/current/bin) and is taken when it names the same place.
        QString base = QDir::currentPath();
        const QString pwd = qEnvironmentVariable("PWD");
        if (!pwd.isEmpty() && QDir::isAbsolutePath(pwd) &&
            QFileInfo(pwd).canonicalFilePath() == QFileInfo(base).canonicalFilePath())
            base = pwd;
        program = base + QLatin1Char('/') + program;
    }
    // A link to the program (one put on the PATH) is followed a link at a time, never resolved whole.
    for (int hops = 0; hops < 16 && QFileInfo(program).isSymLink(); ++hops) {
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(program).constData(), target, sizeof target - 1);
        if (length <= 0) break;
        const QString next = QFile::decodeName(QByteArray(target, length));
        program =
            QDir::isAbsolutePath(next) ? next : QFileInfo(program).absolutePath() + QLatin1Char('/') + next;
    }
    // absolutePath() keeps links; canonicalPath() would follow `current` to one version.
    return QDir::cleanPath(QFileInfo(program).absolutePath());
}

QString DesktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QUrl SupportChatLink(const QString& support_account) {
    const QString account = QString::fromLatin1(QUrl::toPercentEncoding(support_account));
    return QUrl(QStringLiteral("aliim:sendmsg?uid=cntaobao&touid=cntaobao") + account +
                QStringLiteral("&siteid=cntaobao&status=1&nick=") + account + QStringLiteral("&uid_t=") +
                account + QStringLiteral("&status=1&gid=0&suid=&fenliu=1"));
}

}  // namespace oa
