#pragma once

#include <QString>
#include <QStringList>

#include "config/IniFile.h"

namespace oa {

class RunDirectory;

// "快递模板/快递公司.ini": one section per carrier, named as the platform names it.
class CarrierFile {
  public:
    static CarrierFile Load(const RunDirectory& run_dir);
    QStringList Names() const { return ini_.SectionNames(); }
    QString Value(const QString& carrier, const QString& key) const { return ini_.Value(carrier, key); }

  private:
    IniDocument ini_;
};

}  // namespace oa
