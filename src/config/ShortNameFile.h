#pragma once

#include <QString>

#include "config/IniFile.h"

namespace oa {

// The user's "宝贝简称.ini": the mirror of product title → short name, in one section. Titles come from the
// platform and may hold what a key cannot ("[", "=", a leading ";"): such a title is kept as "%" and its
// percent-encoded UTF-8, and read back as itself; every other title stands as it is, byte for byte.
class ShortNameFile {
  public:
    static inline const QString kSection = QStringLiteral("宝贝简称");

    static QString KeyOf(const QString& product);
    static QString ProductOf(const QString& key);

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
