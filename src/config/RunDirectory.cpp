#include "config/RunDirectory.h"

#include <QDir>
#include <QFileInfo>

#include "config/LabelSizes.h"

namespace oa {
namespace {

const QString kConfigDir = QStringLiteral("配置文件");
const QString kTemplateDir = QStringLiteral("快递模板");

}  // namespace

bool IsSafePathComponent(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c == QChar(0x7F))
            return false;
    }
    return name.trimmed() == name;
}

RunDirectory::RunDirectory(QString root) : root_(QDir::cleanPath(std::move(root))) {}

QString RunDirectory::Path(const QString& relative) const {
    return root_ + QLatin1Char('/') + relative;
}

QString RunDirectory::ConfigDir() const {
    return Path(kConfigDir + QLatin1Char('/'));
}
QString RunDirectory::AccountsIni() const {
    return Path(QStringLiteral("配置文件/配置文件.ini"));
}
QString RunDirectory::GlobalSettingsIni() const {
    return Path(QStringLiteral("配置文件/默认设置.ini"));
}
QString RunDirectory::UpdateIni() const {
    return Path(QStringLiteral("配置文件/软件升级.ini"));
}
QString RunDirectory::UnsentPrintsFile() const {
    return Path(QStringLiteral("配置文件/未送出的打印.txt"));
}
QString RunDirectory::ServerIni() const {
    return Path(QStringLiteral("配置文件/服务器.ini"));
}
QString RunDirectory::WaybillNumberIni() const {
    return Path(QStringLiteral("配置文件/快递单.ini"));
}
QString RunDirectory::TemplateDatabase() const {
    return Path(QStringLiteral("配置文件/Database.db"));
}
QString RunDirectory::DeliveryNotePlainTemplate() const {
    return Path(QStringLiteral("配置文件/发货单 - 无图.grf"));
}
QString RunDirectory::DeliveryNotePictureTemplate() const {
    return Path(QStringLiteral("配置文件/发货单 - 有图.grf"));
}
QString RunDirectory::PickingListTemplate() const {
    return Path(QStringLiteral("配置文件/拿货单.grf"));
}
QString RunDirectory::IconFile() const {
    return Path(QStringLiteral("配置文件/图标/orderassistant.png"));
}
QString RunDirectory::AboutPicture() const {
    return Path(QStringLiteral("配置文件/图标/about.png"));
}
QString RunDirectory::WaybillBaseTemplate() const {
    return Path(QStringLiteral("配置文件/快递单模板.grf"));
}

QString RunDirectory::LabelTemplate(const QString& size) const {
    if (!FindLabelSize(size)) return {};
    return Path(QStringLiteral("配置文件/电子面单 ") + size + QStringLiteral(".grf"));
}

QString RunDirectory::WaybillTemplateDir() const {
    return Path(kTemplateDir + QLatin1Char('/'));
}
QString RunDirectory::WaybillTemplate(const QString& name) const {
    return IsSafePathComponent(name) ? WaybillTemplateDir() + name + QStringLiteral(".grf") : QString();
}
QString RunDirectory::CarrierIni() const {
    return Path(QStringLiteral("快递模板/快递公司.ini"));
}
QString RunDirectory::WaybillTemplateIni() const {
    return Path(QStringLiteral("快递模板/快递模板.ini"));
}

QString RunDirectory::UsersDir() const {
    return Path(QStringLiteral("用户/"));
}
QString RunDirectory::UserFolder(const QString& user) const {
    return IsSafePathComponent(user) ? UsersDir() + user + QLatin1Char('/') : QString();
}
QString RunDirectory::InUserFolder(const QString& user, const QString& file) const {
    const QString folder = UserFolder(user);
    return folder.isEmpty() ? QString() : folder + file;
}
QString RunDirectory::UserDatabase(const QString& user) const {
    return InUserFolder(user, QStringLiteral("Database.db"));
}
QString RunDirectory::UserSettingsIni(const QString& user) const {
    return InUserFolder(user, QStringLiteral("默认设置.ini"));
}
QString RunDirectory::SenderIni(const QString& user) const {
    return InUserFolder(user, QStringLiteral("发件人信息.ini"));
}
QString RunDirectory::ShortNameIni(const QString& user) const {
    return InUserFolder(user, QStringLiteral("宝贝简称.ini"));
}

QString RunDirectory::ShopTokenIni(const QString& user) const {
    return InUserFolder(user, QStringLiteral("店铺授权.ini"));
}

QString RunDirectory::ShipmentLog() const {
    return Path(QStringLiteral("Log.txt"));
}
QString RunDirectory::RefundLog(const QString& user) const {
    return IsSafePathComponent(user) ? Path(QStringLiteral("Log-") + user + QStringLiteral(".txt"))
                                     : QString();
}

QString ShareDirectory(const QString& executable_dir) {
    if (QFileInfo(executable_dir + QLatin1Char('/') + kConfigDir).isDir()) return executable_dir;
    return QDir::cleanPath(executable_dir + QStringLiteral("/../share/orderassistant"));
}

RunDirectory ChooseRunDirectory(const QStringList& arguments, const QString& executable_dir,
                                const QString& user_data_dir, QString* error, QStringList* newer_shipped) {
    QString root;
    const qsizetype flag = arguments.indexOf(QStringLiteral("--root"));
    if (flag >= 0) {
        if (flag + 1 >= arguments.size() || arguments[flag + 1].isEmpty()) {
            if (error) *error = QStringLiteral("--root 需要一个文件夹");
            return {};
        }
        root = QDir(arguments[flag + 1]).absolutePath();
    } else {
        const QFileInfo exe(executable_dir);
        const bool beside_program =
            exe.isWritable() && QFileInfo(executable_dir + QLatin1Char('/') + kConfigDir).isDir();
        root = beside_program ? executable_dir : user_data_dir;
    }
    // Shipped files missing from the folder are laid in, untouched copies follow a newer shipped version;
    // what the seller changed stays.
    const QString share = ShareDirectory(executable_dir);
    const QString canonical_share = QFileInfo(share).canonicalFilePath();
    const bool is_share =
        !canonical_share.isEmpty() && QFileInfo(root).canonicalFilePath() == canonical_share;
    if (!is_share && !SeedRunDirectory(root, share, newer_shipped) &&
        !QFileInfo(root + QLatin1Char('/') + kConfigDir).isDir()) {
        if (error) *error = QStringLiteral("无法准备运行目录：") + root;
        return {};
    }
    return RunDirectory(root);
}

}  // namespace oa
