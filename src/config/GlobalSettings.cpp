#include "config/GlobalSettings.h"

#include <QSysInfo>
#include <algorithm>

#include "config/IniFile.h"
#include "config/RunDirectory.h"

namespace oa {
namespace {

// Every section and key of the global settings file.
const QString kStyle = QStringLiteral("自动款号");  // section and its switch
const QString kStyleBytes = QStringLiteral("位数");
const QString kStylePosition = QStringLiteral("款号位置");
const QString kPrintSection = QStringLiteral("打印设置");
const QString kLinePerProduct = QStringLiteral("简称换行");
const QString kMemo = QStringLiteral("修改备注");  // section and key
const QString kLevels = QStringLiteral("级别设置");
const QString kHistory = QStringLiteral("历史记录");
const QString kHistoryDays = QStringLiteral("时间");
const QString kArchiveSection = QStringLiteral("打印存档");
const QString kWaybillArchive = QStringLiteral("快递单存档");
const QString kArchiveDays = QStringLiteral("保留天数");
const QString kDownloadSection = QStringLiteral("订单下载");
const QString kParallel = QStringLiteral("并发");
const QString kPictureParallel = QStringLiteral("图片并发");
const QString kPictureCacheMb = QStringLiteral("图片缓存上限MB");
const QString kAutoMinutes = QStringLiteral("自动下载分钟");
const QString kPackingSection = QStringLiteral("验货发货");
const QString kLabelOnly = QStringLiteral("不验商品");
const QString kVolume = QStringLiteral("音量");
const QString kShipSection = QStringLiteral("批量发货");
const QString kAccountSection = QStringLiteral("账户");
const QString kStationSection = QStringLiteral("站点");
const QString kStationName = QStringLiteral("名称");
const QString kLeaseSeconds = QStringLiteral("认领租期秒");
const QString kStoreWaitSeconds = QStringLiteral("数据库等待秒");
const QString kFileCacheMib = QStringLiteral("数据库缓存MB");
const QString kFileMapMib = QStringLiteral("数据库映射MB");
const QString kWindowPosition = QStringLiteral("窗口位置");
const QString kWindowSection = QStringLiteral("窗口");
const QString kMask = QStringLiteral("掩码");
const QString kKeyPhrase = QStringLiteral("密钥");
const QString kWeakPasswords = QStringLiteral("弱密码");
const QString kColumnsSection = QStringLiteral("订单显示");
const QString kServiceSection = QStringLiteral("服务地址");
const QString kGateway = QStringLiteral("开放平台");
const QString kWaybillGateway = QStringLiteral("电子面单网关");
const QString kTradeWeb = QStringLiteral("交易网站");
const QString kWorkBench = QStringLiteral("工作台");
const QString kIpEcho = QStringLiteral("IP查询");
const QString kFallbackIp = QStringLiteral("备用IP");
const QString kUpdate = QStringLiteral("升级地址");
const QString kWebSite = QStringLiteral("官方网站");
const QString kSupport = QStringLiteral("售后旺旺");
const QString kTimeout = QStringLiteral("超时毫秒");
const QString kDeadline = QStringLiteral("总时限毫秒");
const QString kMaxAnswer = QStringLiteral("最大回答字节");

const QString kOne = QStringLiteral("1");

}  // namespace

const QStringList& GlobalSettings::LevelKeys() {
    static const QStringList keys = {QStringLiteral("一级"), QStringLiteral("二级"), QStringLiteral("三级"),
                                     QStringLiteral("四级"), QStringLiteral("五级"), QStringLiteral("六级"),
                                     QStringLiteral("七级"), QStringLiteral("八级"), QStringLiteral("九级"),
                                     QStringLiteral("十级")};
    return keys;
}

namespace {

QString ColumnKey(int column) {
    return QStringLiteral("列") + QString::number(column);
}

IniDocument Read(const RunDirectory& run_dir) {
    return IniDocument::Load(run_dir.GlobalSettingsIni());
}

// A count of calls at once, 1 to 16; anything else keeps the default.
void ReadParallelism(const IniDocument& ini, const QString& section, const QString& key, int* value) {
    const int stored = ini.Value(section, key).toInt();
    if (stored >= 1) *value = std::min(stored, 16);
}

}  // namespace

const QStringList& GlobalSettings::DefaultLevels() {
    static const QStringList levels = {
        QStringLiteral("0"),     QStringLiteral("500"),   QStringLiteral("1000"),  QStringLiteral("2500"),
        QStringLiteral("5000"),  QStringLiteral("10000"), QStringLiteral("25000"), QStringLiteral("50000"),
        QStringLiteral("75000"), QStringLiteral("100000")};
    return levels;
}

GlobalSettings GlobalSettings::Load(const RunDirectory& run_dir) {
    const IniDocument ini = Read(run_dir);
    GlobalSettings settings;
    settings.auto_style_number = ini.Value(kStyle, kStyle) == kOne;
    settings.style_bytes = ini.Value(kStyle, kStyleBytes);
    settings.style_position = ini.Value(kStyle, kStylePosition);
    settings.goods_line_per_product = ini.Value(kPrintSection, kLinePerProduct) == kOne;
    settings.update_memo = ini.Value(kMemo, kMemo) == kOne;
    for (qsizetype i = 0; i < LevelKeys().size(); ++i)
        settings.member_levels.append(ini.Value(kLevels, LevelKeys()[i], DefaultLevels()[i]));
    settings.history_days = ini.Value(kHistory, kHistoryDays);
    return settings;
}

bool GlobalSettings::Save(const RunDirectory& run_dir) const {
    IniDocument ini = Read(run_dir);
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    ini.SetValue(kStyle, kStyle, flag(auto_style_number));
    ini.SetValue(kMemo, kMemo, flag(update_memo));
    ini.SetValue(kPrintSection, kLinePerProduct, flag(goods_line_per_product));
    ini.SetValue(kStyle, kStyleBytes, style_bytes);
    ini.SetValue(kStyle, kStylePosition, style_position);
    for (qsizetype i = 0; i < LevelKeys().size(); ++i)
        ini.SetValue(kLevels, LevelKeys()[i], member_levels.value(i));
    ini.SetValue(kHistory, kHistoryDays, history_days);
    return ini.Save(run_dir.GlobalSettingsIni());
}

StyleNumberSettings StyleNumberSettings::Load(const RunDirectory& run_dir) {
    const IniDocument ini = Read(run_dir);
    StyleNumberSettings settings;
    settings.automatic = ini.Value(kStyle, kStyle) == kOne;
    settings.bytes = ini.Value(kStyle, kStyleBytes).trimmed().toInt();
    settings.position = ini.Value(kStyle, kStylePosition);
    return settings;
}

PrintOptions PrintOptions::Load(const RunDirectory& run_dir) {
    const IniDocument ini = Read(run_dir);
    PrintOptions options;
    options.goods_line_per_product = ini.Value(kPrintSection, kLinePerProduct) == kOne;
    options.update_memo = ini.Value(kMemo, kMemo) == kOne;
    options.archive = ini.Value(kArchiveSection, kWaybillArchive) != QLatin1String("0");
    bool ok = false;
    const int days = ini.Value(kArchiveSection, kArchiveDays).trimmed().toInt(&ok);
    if (ok && days >= 0) options.archive_days = days;
    return options;
}

DownloadSettings DownloadSettings::Load(const RunDirectory& run_dir) {
    const IniDocument ini = Read(run_dir);
    DownloadSettings settings;
    ReadParallelism(ini, kDownloadSection, kParallel, &settings.parallelism);
    ReadParallelism(ini, kDownloadSection, kPictureParallel, &settings.picture_parallelism);
    bool ok = false;
    const qint64 cache_mb = ini.Value(kDownloadSection, kPictureCacheMb).trimmed().toLongLong(&ok);
    if (ok && cache_mb > 0) settings.picture_cache_mb = cache_mb;
    const int minutes = ini.Value(kDownloadSection, kAutoMinutes).trimmed().toInt(&ok);
    if (ok && minutes > 0)
        settings.auto_minutes =
            std::clamp(minutes, DownloadSettings::kAutoMinutesMin, DownloadSettings::kAutoMinutesMax);
    return settings;
}

bool DownloadSettings::SaveAutoMinutes(const RunDirectory& run_dir, int minutes) {
    IniDocument ini = Read(run_dir);
    ini.SetValue(kDownloadSection, kAutoMinutes,
                 QString::number(minutes > 0 ? std::clamp(minutes, kAutoMinutesMin, kAutoMinutesMax) : 0));
    return ini.Save(run_dir.GlobalSettingsIni());
}

ShipmentSettings ShipmentSettings::Load(const RunDirectory& run_dir) {
    ShipmentSettings settings;
    ReadParallelism(Read(run_dir), kShipSection, kParallel, &settings.parallelism);
    return settings;
}

StationSettings StationSettings::Load(const RunDirectory& run_dir) {
    const IniDocument ini = Read(run_dir);
    StationSettings settings;
    settings.name = ini.Value(kStationSection, kStationName).trimmed();
    if (settings.name.isEmpty()) settings.name = QSysInfo::machineHostName();
    if (settings.name.isEmpty()) settings.name = QStringLiteral("本机");
    bool ok = false;
    const int lease = ini.Value(kStationSection, kLeaseSeconds).trimmed().toInt(&ok);
    if (ok && lease >= 1) settings.lease_seconds = lease;
    const int wait = ini.Value(kStationSection, kStoreWaitSeconds).trimmed().toInt(&ok);
    if (ok && wait >= 0) settings.store_wait_seconds = wait;
    const int cache = ini.Value(kStationSection, kFileCacheMib).trimmed().toInt(&ok);
    if (ok && cache >= 1) settings.file_cache_mib = cache;
    const int map = ini.Value(kStationSection, kFileMapMib).trimmed().toInt(&ok);
    if (ok && map >= 0) settings.file_map_mib = map;
    const QStringList position = ini.Value(kStationSection, kWindowPosition).split(QLatin1Char(','));
    bool x_ok = false;
    bool y_ok = false;
    const int x = position.value(0).trimmed().toInt(&x_ok);
    const int y = position.value(1).trimmed().toInt(&y_ok);
    if (position.size() == 2 && x_ok && y_ok) settings.window_position = QPoint(x, y);
    return settings;
}

PackingSettings PackingSettings::Load(const RunDirectory& run_dir) {
    const IniDocument ini = Read(run_dir);
    PackingSettings settings;
    settings.label_only = ini.Value(kPackingSection, kLabelOnly).trimmed() == QLatin1String("1");
    bool ok = false;
    const int volume = ini.Value(kPackingSection, kVolume).trimmed().toInt(&ok);
    if (ok) settings.volume = std::clamp(volume, 0, 100);
    return settings;
}

bool PackingSettings::Save(const RunDirectory& run_dir) const {
    IniDocument ini = Read(run_dir);
    ini.SetValue(kPackingSection, kLabelOnly, label_only ? QStringLiteral("1") : QStringLiteral("0"));
    ini.SetValue(kPackingSection, kVolume, QString::number(volume));
    return ini.Save(run_dir.GlobalSettingsIni());
}

QByteArray LoadWindowGeometry(const RunDirectory& run_dir, const QString& window) {
    return QByteArray::fromBase64(Read(run_dir).Value(kWindowSection, window).toLatin1());
}

bool SaveWindowGeometry(const RunDirectory& run_dir, const QString& window, const QByteArray& geometry) {
    IniDocument ini = Read(run_dir);
    ini.SetValue(kWindowSection, window, QString::fromLatin1(geometry.toBase64()));
    return ini.Save(run_dir.GlobalSettingsIni());
}

bool StationSettings::Save(const RunDirectory& run_dir) const {
    IniDocument ini = Read(run_dir);
    ini.SetValue(kStationSection, kStationName, name);
    ini.SetValue(kStationSection, kLeaseSeconds, QString::number(lease_seconds));
    ini.SetValue(kStationSection, kStoreWaitSeconds, QString::number(store_wait_seconds));
    ini.SetValue(kStationSection, kFileCacheMib, QString::number(file_cache_mib));
    ini.SetValue(kStationSection, kFileMapMib, QString::number(file_map_mib));
    return ini.Save(run_dir.GlobalSettingsIni());
}

AccountSettings AccountSettings::Load(const RunDirectory& run_dir) {
    const IniDocument ini = Read(run_dir);
    AccountSettings settings;
    bool ok = false;
    const int mask = ini.Value(kAccountSection, kMask).toInt(&ok, 0);
    if (ok && mask >= 0 && mask <= 0xFF) settings.cipher_mask = static_cast<quint8>(mask);
    settings.key_phrase = ini.Value(kAccountSection, kKeyPhrase, settings.key_phrase);
    const QString weak = ini.Value(kAccountSection, kWeakPasswords);
    if (!weak.isEmpty()) settings.weak_passwords = weak.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    return settings;
}

QList<int> ReadColumnWidths(const RunDirectory& run_dir, int column_count) {
    const IniDocument ini = Read(run_dir);
    QList<int> widths;
    for (int i = 0; i < column_count; ++i) {
        bool ok = false;
        const int width = ini.Value(kColumnsSection, ColumnKey(i)).trimmed().toInt(&ok);
        widths.append(ok && width > 0 ? width : 0);
    }
    return widths;
}

bool SaveColumnWidths(const RunDirectory& run_dir, const QList<int>& widths) {
    IniDocument ini = Read(run_dir);
    for (int i = 0; i < widths.size(); ++i)
        ini.SetValue(kColumnsSection, ColumnKey(i), QString::number(widths[i]));
    return ini.Save(run_dir.GlobalSettingsIni());
}

Endpoints Endpoints::Load(const RunDirectory& run_dir) {
    const IniDocument ini = Read(run_dir);
    Endpoints endpoints = Defaults();
    auto read = [&ini](const QString& key, QString* value) {
        *value = ini.Value(kServiceSection, key, *value).trimmed();
    };
    read(kGateway, &endpoints.gateway);
    read(kWaybillGateway, &endpoints.waybill_gateway);
    read(kTradeWeb, &endpoints.trade_web);
    read(kWorkBench, &endpoints.work_bench);
    read(kIpEcho, &endpoints.ip_echo);
    read(kFallbackIp, &endpoints.fallback_ip);
    read(kUpdate, &endpoints.update_folder);
    read(kWebSite, &endpoints.web_site);
    read(kSupport, &endpoints.support_account);
    bool ok = false;
    const int timeout = ini.Value(kServiceSection, kTimeout).toInt(&ok);
    if (ok && timeout > 0) endpoints.timeout_ms = timeout;
    const int deadline = ini.Value(kServiceSection, kDeadline).toInt(&ok);
    if (ok && deadline > 0) endpoints.deadline_ms = deadline;
    const qint64 max_answer = ini.Value(kServiceSection, kMaxAnswer).toLongLong(&ok);
    if (ok && max_answer > 0) endpoints.max_answer_bytes = max_answer;
    for (QString* base : {&endpoints.gateway, &endpoints.trade_web}) {
        while (base->endsWith(QLatin1Char('/'))) base->chop(1);
    }
    return endpoints;
}

bool Endpoints::Save(const RunDirectory& run_dir) const {
    IniDocument ini = Read(run_dir);
    ini.SetValue(kServiceSection, kGateway, gateway);
    ini.SetValue(kServiceSection, kWaybillGateway, waybill_gateway);
    ini.SetValue(kServiceSection, kTradeWeb, trade_web);
    ini.SetValue(kServiceSection, kWorkBench, work_bench);
    ini.SetValue(kServiceSection, kIpEcho, ip_echo);
    ini.SetValue(kServiceSection, kFallbackIp, fallback_ip);
    ini.SetValue(kServiceSection, kUpdate, update_folder);
    ini.SetValue(kServiceSection, kWebSite, web_site);
    ini.SetValue(kServiceSection, kSupport, support_account);
    ini.SetValue(kServiceSection, kTimeout, QString::number(timeout_ms));
    ini.SetValue(kServiceSection, kDeadline, QString::number(deadline_ms));
    ini.SetValue(kServiceSection, kMaxAnswer, QString::number(max_answer_bytes));
    return ini.Save(run_dir.GlobalSettingsIni());
}

}  // namespace oa
