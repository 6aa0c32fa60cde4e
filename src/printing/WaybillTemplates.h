#pragma once

#include <QString>
#include <QStringList>

#include "config/RunDirectory.h"

namespace oa {

// The waybill templates in 快递模板/: each "<name>.grf" is one carrier's form, and 快递模板.ini
// [快递模板] maps a template name to its carrier.
class WaybillTemplates {
  public:
    explicit WaybillTemplates(RunDirectory run_dir) : run_dir_(std::move(run_dir)) {}

    // The file names with every ".grf" removed, in the order the folder lists them.
    QStringList Names() const;
    // The carriers a template can belong to: the sections of 快递公司.ini, in file order.
    QStringList Carriers() const;
    QString CarrierOf(const QString& name) const;
    QString PathOf(const QString& name) const { return run_dir_.WaybillTemplate(name); }

    // A new template from the base waybill: paper width × height (millimetres), the group header one
    // millimetre shorter than the form, the form's picture as background when given. It is saved as
    // <name>.grf, replacing one of that name, and registered for the carrier; on failure nothing is.
    bool Create(const QString& name, const QString& carrier, double width_mm, double height_mm,
                const QString& background_path, QString* error) const;
    // Copies a template file in under its file name with every ".grf" removed. A file that is not a
    // template of ours is refused; nothing is registered unless the copy succeeded.
    bool Import(const QString& source_path, const QString& carrier, QString* name, QString* error) const;
    bool Exists(const QString& name) const;
    bool Remove(const QString& name) const;

  private:
    bool Register(const QString& name, const QString& carrier, QString* error) const;
    RunDirectory run_dir_;
};

// The template name a file path gives: the part after the last separator, every ".grf" removed.
QString TemplateNameFromPath(const QString& path);

}  // namespace oa
