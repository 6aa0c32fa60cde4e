/*
 * Reads and writes one user's settings through an IniDocument loaded once in the constructor.
 * Every getter and setter works on that in-memory copy, and nothing reaches disk until Save. Most
 * flags are stored as the words kTrue and kFalse through Flag, but the remember-password flag uses
 * "1" and "0". E-waybill settings span a main section, one section per carrier account and a
 * section of carrier names. With an empty path the document stays empty, so getters give their
 * defaults and Save returns false.
 */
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
// Matched ignoring case after trimming. Only this value selects the shared store; kLocal is just
// what SetStore writes otherwise.
const QString kShared = QStringLiteral("MariaDB");
const QString kLocal = QStringLiteral("SQLite");
const QString kSenderSection = QStringLiteral("默认发件人");
const QString kSenderKey = QStringLiteral("姓名");
const QString kShopSenders = QStringLiteral("店铺发件人");  // shop key = sender profile
const QString kRemember = QStringLiteral("记录密码");       // section and key
const QString kPassword = QStringLiteral("密码");           // in the user's own section

const QString kEwaybill = QStringLiteral("电子面单");
const QString kEwaybillCarrier = QStringLiteral("电子面单-");  // + cp_code [+ "@" + shop]
// Splits a carrier entry into cp_code and shop at the first '@'.
const QChar kEwaybillShop = QLatin1Char('@');
const QString kEwaybillNames = QStringLiteral("电子面单快递公司");  // cp_code = carrier name
const QString kAppKey = QStringLiteral("应用键");
const QString kAppSecret = QStringLiteral("应用密钥");
const QString kPrivacy = QStringLiteral("隐私面单");
const QString kCarriers = QStringLiteral("快递公司");  // the cp_codes, ","-separated, in order
const QString kSession = QStringLiteral("会话");
const QString kBranchCode = QStringLiteral("网点编码");
const QString kBranchName = QStringLiteral("网点名称");
const QString kProvince = QStringLiteral("省");
const QString kCity = QStringLiteral("市");
const QString kDistrict = QStringLiteral("区县");
const QString kTown = QStringLiteral("街道");
const QString kDetail = QStringLiteral("地址");
const QString kLabelSize = QStringLiteral("标签尺寸");
const QString kLabelPrinter = QStringLiteral("打印机");

const QString kTrue = QStringLiteral("真");
const QString kFalse = QStringLiteral("假");

// Used for both merge flags, the pictures flag and privacy. Each reader decides separately how an
// absent value counts.
QString Flag(bool on) {
    return on ? kTrue : kFalse;
}

}  // namespace

UserSettings::UserSettings(const RunDirectory& run_dir, const QString& user)
    : path_(run_dir.UserSettingsIni(user)), user_(user) {
    // Skipping the load leaves an empty document, so every getter falls back to its default.
    if (!path_.isEmpty()) ini_ = IniDocument::Load(path_);
}

bool UserSettings::Save() const {
    // Fails without a path; when there is one, the file is written readable by its owner only.
    return !path_.isEmpty() && ini_.Save(path_, FileAccess::kOwnerOnly);
}

QString UserSettings::WaybillPrinter() const {
    return ini_.Value(kPrinters, kWaybillPrinter);
}

int UserSettings::WaybillTemplatePosition() const {
    // toInt gives 0 for a missing or non-numeric value, so position 0 is the default.
    return ini_.Value(kLastPrint, kLastTemplate).toInt();
}

void UserSettings::SetWaybillPrinter(const QString& printer, int template_position) {
    ini_.SetValue(kPrinters, kWaybillPrinter, printer);
    // The template position goes to the last-print section, not the printers section.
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
    // Presence is decided by the X key alone. For printer "P" the keys are "PX" and "PY", and a
    // missing "PY" comes back as an empty string.
    if (!IsIniSafeName(printer) || !ini_.Contains(kPrinterOffsets, printer + kX)) return std::nullopt;
    return std::pair{ini_.Value(kPrinterOffsets, printer + kX), ini_.Value(kPrinterOffsets, printer + kY)};
}

void UserSettings::SetPrinterOffsets(const QString& printer, const QString& x, const QString& y) {
    // An unsafe printer name is dropped silently, matching PrinterOffsets, which then reports
    // nothing.
    if (!IsIniSafeName(printer)) return;
    ini_.SetValue(kPrinterOffsets, printer + kX, x);
    ini_.SetValue(kPrinterOffsets, printer + kY, y);
}

bool UserSettings::MergeWaybills() const {
    // The default kTrue makes an absent value count as merged. Any stored value other than kTrue,
    // not only kFalse, turns merging off.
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
    // No default here, so an absent value means not merged, unlike MergeWaybills.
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
    // For example " mariadb " selects the shared store. An empty, missing or other value gives the
    // local one.
    choice.shared =
        ini_.Value(kStoreSection, kStoreKind).trimmed().compare(kShared, Qt::CaseInsensitive) == 0;
    choice.profile_name = ini_.Value(kStoreSection, kStoreServer).trimmed();
    return choice;
}

void UserSettings::SetStore(const StoreChoice& choice) {
    // Always writes the canonical spelling, whatever case was read.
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
    // The password sits in a section named after the user, so only this user's name finds it.
    return ini_.Value(user_, kPassword);
}

void UserSettings::SetRemembered(bool remember, const QString& enciphered) {
    // The text is stored whichever way remember goes; only the flag decides what RemembersPassword
    // reports.
    ini_.SetValue(user_, kPassword, enciphered);
    SetRememberFlag(remember);
}

void UserSettings::SetRememberFlag(bool remember) {
    ini_.SetValue(kRemember, kRemember, remember ? QStringLiteral("1") : QStringLiteral("0"));
}

QString UserSettings::ShopSender(const QString& shop) const {
    return ini_.Value(kShopSenders, shop);
}

QHash<QString, QString> UserSettings::ShopSenders() const {
    QHash<QString, QString> senders;
    // Shops whose profile is empty are left out, so setting an empty profile works as removing the
    // shop's own sender.
    for (const QString& shop : ini_.Keys(kShopSenders))
        if (const QString profile = ini_.Value(kShopSenders, shop); !profile.isEmpty())
            senders.insert(shop, profile);
    return senders;
}

bool UserSettings::SetShopSender(const QString& shop, const QString& profile) {
    // Rejects an empty shop and any name the file cannot hold as a key. An empty profile is
    // accepted.
    if (shop.isEmpty() || !IsIniSafeName(shop)) return false;
    ini_.SetValue(kShopSenders, shop, profile);
    return true;
}

EwaybillConfig UserSettings::Ewaybill() const {
    EwaybillConfig config;
    config.app_key = ini_.Value(kEwaybill, kAppKey);
    config.app_secret = ini_.Value(kEwaybill, kAppSecret);
    // Absent means on, and only an exact kFalse turns privacy off.
    config.privacy = ini_.Value(kEwaybill, kPrivacy, kTrue) != kFalse;
    // Entries are read in stored order. For example "ABC,ABC@s1" gives two carriers, ABC with no
    // shop and ABC for shop s1, read from sections kEwaybillCarrier+"ABC" and
    // kEwaybillCarrier+"ABC@s1".
    for (const QString& code : ini_.Value(kEwaybill, kCarriers).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString section = kEwaybillCarrier + code.trimmed();
        EwaybillCarrier carrier;
        // Text before the first '@'. The next line takes everything after it, or empty when there
        // is no '@'.
        carrier.cp_code = code.section(kEwaybillShop, 0, 0).trimmed();
        carrier.shop = code.section(kEwaybillShop, 1).trimmed();
        carrier.session = ini_.Value(section, kSession);
        carrier.branch_code = ini_.Value(section, kBranchCode);
        carrier.branch_name = ini_.Value(section, kBranchName);
        carrier.address = {ini_.Value(section, kProvince), ini_.Value(section, kCity),
                           ini_.Value(section, kDistrict), ini_.Value(section, kTown),
                           ini_.Value(section, kDetail)};
        // A missing size keeps the struct's own default instead of becoming empty.
        carrier.label_size = ini_.Value(section, kLabelSize, carrier.label_size);
        carrier.printer = ini_.Value(section, kLabelPrinter);
        config.carriers.append(carrier);
    }
    for (const QString& code : ini_.Keys(kEwaybillNames))
        config.carrier_names.insert(code, ini_.Value(kEwaybillNames, code));
    return config;
}

void UserSettings::SetEwaybill(const EwaybillConfig& config) {
    ini_.SetValue(kEwaybill, kAppKey, config.app_key);
    ini_.SetValue(kEwaybill, kAppSecret, config.app_secret);
    ini_.SetValue(kEwaybill, kPrivacy, Flag(config.privacy));
    QStringList codes;
    // Every carrier section is cleared first, so accounts dropped from the config do not linger
    // and get read back.
    for (const QString& section : ini_.SectionNames())
        if (section.startsWith(kEwaybillCarrier)) ini_.RemoveSection(section);
    for (const EwaybillCarrier& carrier : config.carriers) {
        // The inverse of the split in Ewaybill: "@shop" is added only when the account has a shop.
        const QString code =
            carrier.shop.isEmpty() ? carrier.cp_code : carrier.cp_code + kEwaybillShop + carrier.shop;
        codes.append(code);
        const QString section = kEwaybillCarrier + code;
        ini_.SetValue(section, kSession, carrier.session);
        ini_.SetValue(section, kBranchCode, carrier.branch_code);
        ini_.SetValue(section, kBranchName, carrier.branch_name);
        ini_.SetValue(section, kProvince, carrier.address.province);
        ini_.SetValue(section, kCity, carrier.address.city);
        ini_.SetValue(section, kDistrict, carrier.address.district);
        ini_.SetValue(section, kTown, carrier.address.town);
        ini_.SetValue(section, kDetail, carrier.address.detail);
        ini_.SetValue(section, kLabelSize, carrier.label_size);
        ini_.SetValue(section, kLabelPrinter, carrier.printer);
    }
    // Written in config order, which is the order Ewaybill reads the carriers back.
    ini_.SetValue(kEwaybill, kCarriers, codes.join(QLatin1Char(',')));
    // The names section is replaced whole, so a cp_code missing from carrier_names disappears from
    // the file.
    ini_.RemoveSection(kEwaybillNames);
    for (auto it = config.carrier_names.cbegin(); it != config.carrier_names.cend(); ++it)
        ini_.SetValue(kEwaybillNames, it.key(), it.value());
}

}  // namespace oa
