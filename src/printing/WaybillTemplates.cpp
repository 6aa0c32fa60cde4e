#include "printing/WaybillTemplates.h"

#include <QDir>
#include <QFile>

#include "config/AtomicFile.h"
#include "config/CarrierFile.h"
#include "config/IniFile.h"
#include "printing/report/ReportTemplate.h"

namespace oa {
namespace {

const QString kSuffix = QStringLiteral(".grf");
const QString kSection = QStringLiteral("快递模板");

}  // namespace

QString TemplateNameFromPath(const QString& path) {
    QString name =
        path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
    name.remove(kSuffix, Qt::CaseInsensitive);
    return name;
}

QStringList WaybillTemplates::Names() const {
    QStringList names;
    const QStringList files =
        QDir(run_dir_.WaybillTemplateDir()).entryList({QStringLiteral("*.grf")}, QDir::Files, QDir::Unsorted);
    for (const QString& file : files) names.append(TemplateNameFromPath(file));
    return names;
}

QStringList WaybillTemplates::Carriers() const {
    return CarrierFile::Load(run_dir_).Names();
}

QString WaybillTemplates::CarrierOf(const QString& name) const {
    return ReadIni(run_dir_.WaybillTemplateIni(), kSection, name);
}

bool WaybillTemplates::Register(const QString& name, const QString& carrier, QString* error) const {
    if (!WriteIni(run_dir_.WaybillTemplateIni(), kSection, name, carrier)) {
        *error = QStringLiteral("无法写入") + run_dir_.WaybillTemplateIni();
        return false;
    }
    return true;
}

bool WaybillTemplates::Create(const QString& name, const QString& carrier, double width_mm, double height_mm,
                              const QString& background_path, QString* error) const {
    const QString path = PathOf(name);
    if (path.isEmpty() || !IsIniSafeName(name)) {
        *error = QStringLiteral("模板名不能含有 / \\ [ ] = 等字符，也不能以 ; 开头：") + name;
        return false;
    }
    if (!(width_mm > 0) || !(height_mm > 1)) {
        *error = QStringLiteral("请填写快递单的实际宽度和高度（毫米）");
        return false;
    }
    QByteArray background;
    if (!background_path.isEmpty()) {
        QFile picture(background_path);
        if (!picture.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("模板背景图无法读取：") + background_path;
            return false;
        }
        background = picture.readAll();
    }
    ReportTemplate made;
    if (!ReadTemplateFile(run_dir_.WaybillBaseTemplate(), &made, error)) return false;
    ReportGroup* group = made.Group(QStringLiteral("Group1"));
    if (!group) {
        *error = QStringLiteral("快递单基础模板缺少分组 Group1：") + run_dir_.WaybillBaseTemplate();
        return false;
    }
    made.paper_mm = QSizeF(width_mm, height_mm);
    group->header.height_mm = height_mm - 1;
    if (!background.isEmpty()) made.background = background;
    return WriteTemplateFile(path, made, error) && Register(name, carrier, error);
}

bool WaybillTemplates::Import(const QString& source_path, const QString& carrier, QString* name,
                              QString* error) const {
    *name = TemplateNameFromPath(source_path);
    const QString target = PathOf(*name);
    if (target.isEmpty() || !IsIniSafeName(*name)) {
        *error = QStringLiteral("模板名不能含有 / \\ [ ] = 等字符，也不能以 ; 开头：") + *name;
        return false;
    }
    QByteArray bytes;
    ReportTemplate parsed;
    if (!ReadTemplateFile(source_path, &parsed, error, &bytes)) return false;
    // Written whole or not at all: a failed copy leaves a template of that name as it was.
    if (!WriteFileAtomically(target, bytes)) {
        *error = QStringLiteral("模板文件无法保存：") + target;
        return false;
    }
    return Register(*name, carrier, error);
}

bool WaybillTemplates::Remove(const QString& name) const {
    const QString path = PathOf(name);
    if (path.isEmpty() || !QFile::remove(path)) return false;
    // The template's line in the template list goes with it.
    IniDocument list = IniDocument::Load(run_dir_.WaybillTemplateIni());
    return !list.RemoveKey(kSection, name) || list.Save(run_dir_.WaybillTemplateIni());
}

bool WaybillTemplates::Exists(const QString& name) const {
    const QString path = PathOf(name);
    return !path.isEmpty() && QFile::exists(path);
}

}  // namespace oa
