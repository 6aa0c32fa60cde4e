#include "config/UserSettings.h"

#include "config/RunDirectory.h"

namespace oa {
namespace {

// Every section and key of a user's settings file.
const QString kPrinters = QStringLiteral("默认打印机");
const QString kWaybillPrinter = QStringLiteral("快递单打印机");
const QString kDeliveryNotePrinter = QStringLiteral("发货单打印机");
const QString kLastPrint = QStringLiteral("最后一次打印");
const QString kLastTemplate = QStringLiteral("快递");
const QString kX = QStringLiteral("X");
const QString kY = QStringLiteral("Y");
const QString kPrinterOffsets = QStringLiteral("打印机偏移");  // keys "<printer>X", "<printer>Y"
const QString kMerge = QStringLiteral("合并打印");             // section, and the waybills' key
const QString kMergeDeliveryNotes = QStringLiteral("合并打印发货单");
const QString kDeliveryNotes = QStringLiteral("发货单打印");
const QString kPictures = QStringLiteral("打印图片");
const QString kStoreSection = QStringLiteral("订单库");
const QString kStoreKind = QStringLiteral("类型");
const QString kStoreServer = QStringLiteral("服务器");
const QString kShared = QStringLiteral("MariaDB");
const QString kLocal = QStringLiteral("SQLite");
const QString kSenderSection = QStringLiteral("默认发件人");
const QString kSenderKey = QStringLiteral("姓名");
const QString kRemember = QStringLiteral("记录密码");  // section and key
const QString kPassword = QStringLiteral("密码");      // in the user's own section

const QString kTrue = QStringLiteral("真");
const QString kFalse = QStringLiteral("假");

QString Flag(bool on) {
    return on ? kTrue : kFalse;
}

}  // namespace

UserSettings::UserSettings(const RunDirectory& run_dir, const QString& user)
    : path_(run_dir.UserSettingsIni(user)), user_(user) {
    if (!path_.isEmpty()) ini_ = IniDocument::Load(path_);
}

bool UserSettings::Save() const {
    return !path_.isEmpty() && ini_.Save(path_, FileAccess::kOwnerOnly);
}

QString UserSettings::WaybillPrinter() const {
    return ini_.Value(kPrinters, kWaybillPrinter);
}

int UserSettings::WaybillTemplatePosition() const {
    return ini_.Value(kLastPrint, kLastTemplate).toInt();
}

void UserSettings::SetWaybillPrinter(const QString& printer, int template_position) {
    ini_.SetValue(kPrinters, kWaybillPrinter, printer);
    ini_.SetValue(kLastPrint, kLastTemplate, QString::number(template_position));
}

std::pair<QString, QString> UserSettings::LastOffsets() const {
    return {ini_.Value(kLastPrint, kX), ini_.Value(kLastPrint, kY)};
}

void UserSettings::SetLastOffsets(const QString& x, const QString& y) {
    ini_.SetValue(kLastPrint, kX, x);
    ini_.SetValue(kLastPrint, kY, y);
}

std::optional<std::pair<QString, QString>> UserSettings::PrinterOffsets(const QString& printer) const {
    if (!IsIniSafeName(printer) || !ini_.Contains(kPrinterOffsets, printer + kX)) return std::nullopt;
    return std::pair{ini_.Value(kPrinterOffsets, printer + kX), ini_.Value(kPrinterOffsets, printer + kY)};
}

void UserSettings::SetPrinterOffsets(const QString& printer, const QString& x, const QString& y) {
    if (!IsIniSafeName(printer)) return;
    ini_.SetValue(kPrinterOffsets, printer + kX, x);
    ini_.SetValue(kPrinterOffsets, printer + kY, y);
}

bool UserSettings::MergeWaybills() const {
    return ini_.Value(kMerge, kMerge, kTrue) == kTrue;
}

void UserSettings::SetMergeWaybills(bool merge) {
    ini_.SetValue(kMerge, kMerge, Flag(merge));
}

QString UserSettings::DeliveryNotePrinter() const {
    return ini_.Value(kPrinters, kDeliveryNotePrinter);
}

void UserSettings::SetDeliveryNotePrinter(const QString& printer) {
    ini_.SetValue(kPrinters, kDeliveryNotePrinter, printer);
}

bool UserSettings::MergeDeliveryNotes() const {
    return ini_.Value(kMerge, kMergeDeliveryNotes) == kTrue;
}

void UserSettings::SetMergeDeliveryNotes(bool merge) {
    ini_.SetValue(kMerge, kMergeDeliveryNotes, Flag(merge));
}

bool UserSettings::DeliveryNotePictures() const {
    return ini_.Value(kDeliveryNotes, kPictures) == kTrue;
}

void UserSettings::SetDeliveryNotePictures(bool pictures) {
    ini_.SetValue(kDeliveryNotes, kPictures, Flag(pictures));
}

StoreChoice UserSettings::Store() const {
    StoreChoice choice;
    choice.shared =
        ini_.Value(kStoreSection, kStoreKind).trimmed().compare(kShared, Qt::CaseInsensitive) == 0;
    choice.profile_name = ini_.Value(kStoreSection, kStoreServer).trimmed();
    return choice;
}

void UserSettings::SetStore(const StoreChoice& choice) {
    ini_.SetValue(kStoreSection, kStoreKind, choice.shared ? kShared : kLocal);
    ini_.SetValue(kStoreSection, kStoreServer, choice.profile_name);
}

int UserSettings::DefaultSender() const {
    return ini_.Value(kSenderSection, kSenderKey).toInt();
}

void UserSettings::SetDefaultSender(int position) {
    ini_.SetValue(kSenderSection, kSenderKey, QString::number(position));
}

bool UserSettings::RemembersPassword() const {
    return ini_.Value(kRemember, kRemember) == QLatin1String("1");
}

QString UserSettings::RememberedPasswordText() const {
    return ini_.Value(user_, kPassword);
}

void UserSettings::SetRemembered(bool remember, const QString& enciphered) {
    ini_.SetValue(user_, kPassword, enciphered);
    SetRememberFlag(remember);
}

void UserSettings::SetRememberFlag(bool remember) {
    ini_.SetValue(kRemember, kRemember, remember ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace oa
