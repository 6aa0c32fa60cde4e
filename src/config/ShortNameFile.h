#pragma once

#include <QString>

#include "config/IniFile.h"

namespace oa {

// The user's "宝贝简称.ini": the mirror of product title → short name, in one section.
class ShortNameFile {
  public:
    static inline const QString kSection = QStringLiteral("宝贝简称");

    static ShortNameFile Load(const QString& path);
    QString ShortName(const QString& product) const;
    void Set(const QString& product, const QString& short_name);
    bool Save() const;
    // One entry written straight through: read, change, replace.
    static bool Write(const QString& path, const QString& product, const QString& short_name);

  private:
    QString path_;
    IniDocument ini_;
};

}  // namespace oa
