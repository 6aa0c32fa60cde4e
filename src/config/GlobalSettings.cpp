#include "config/GlobalSettings.h"

#include "config/IniFile.h"
#include "config/RunDirectory.h"

namespace oa {
namespace {

const QString kStyle = QStringLiteral("自动款号");
const QString kLevels = QStringLiteral("级别设置");
const QString kOne = QStringLiteral("1");

}  // namespace

const QStringList& GlobalSettings::LevelKeys() {
    static const QStringList keys = {QStringLiteral("一级"), QStringLiteral("二级"), QStringLiteral("三级"),
                                     QStringLiteral("四级"), QStringLiteral("五级"), QStringLiteral("六级"),
                                     QStringLiteral("七级"), QStringLiteral("八级"), QStringLiteral("九级"),
                                     QStringLiteral("十级")};
    return keys;
}

const QStringList& GlobalSettings::DefaultLevels() {
    static const QStringList levels = {
        QStringLiteral("0"),     QStringLiteral("500"),   QStringLiteral("1000"),  QStringLiteral("2500"),
        QStringLiteral("5000"),  QStringLiteral("10000"), QStringLiteral("25000"), QStringLiteral("50000"),
        QStringLiteral("75000"), QStringLiteral("100000")};
    return levels;
}

GlobalSettings GlobalSettings::Load(const RunDirectory& run_dir) {
    const IniDocument ini = IniDocument::Load(run_dir.GlobalSettingsIni());
    GlobalSettings settings;
    settings.auto_style_number = ini.Value(kStyle, kStyle) == kOne;
    settings.style_bytes = ini.Value(kStyle, QStringLiteral("位数"));
    settings.style_position = ini.Value(kStyle, QStringLiteral("款号位置"));
    settings.goods_line_per_product =
        ini.Value(QStringLiteral("打印设置"), QStringLiteral("简称换行")) == kOne;
    settings.update_memo = ini.Value(QStringLiteral("修改备注"), QStringLiteral("修改备注")) == kOne;
    for (qsizetype i = 0; i < LevelKeys().size(); ++i)
        settings.member_levels.append(ini.Value(kLevels, LevelKeys()[i], DefaultLevels()[i]));
    settings.history_days = ini.Value(QStringLiteral("历史记录"), QStringLiteral("时间"));
    return settings;
}

bool GlobalSettings::Save(const RunDirectory& run_dir) const {
    IniDocument ini = IniDocument::Load(run_dir.GlobalSettingsIni());
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    ini.SetValue(kStyle, kStyle, flag(auto_style_number));
    ini.SetValue(QStringLiteral("修改备注"), QStringLiteral("修改备注"), flag(update_memo));
    ini.SetValue(QStringLiteral("打印设置"), QStringLiteral("简称换行"), flag(goods_line_per_product));
    ini.SetValue(kStyle, QStringLiteral("位数"), style_bytes);
    ini.SetValue(kStyle, QStringLiteral("款号位置"), style_position);
    for (qsizetype i = 0; i < LevelKeys().size(); ++i)
        ini.SetValue(kLevels, LevelKeys()[i], member_levels.value(i));
    ini.SetValue(QStringLiteral("历史记录"), QStringLiteral("时间"), history_days);
    return ini.Save(run_dir.GlobalSettingsIni());
}

}  // namespace oa
