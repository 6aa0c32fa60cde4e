/*
 * Maps product titles to short names in one INI section. KeyOf turns a title into a key and
 * ProductOf turns a key back into a title. Load reads the document once, ShortName and Set work on
 * it in memory, and Save writes it back to the path Load was given.
 */
#include "config/ShortNameFile.h"

namespace oa {

QString ShortNameFile::KeyOf(const QString& product) {
    // A safe title that itself begins with "%" is escaped too. For example "%ab" becomes "%25ab",
    // and ProductOf turns that back into "%ab" instead of decoding a plain title.
    if (IsIniSafeName(product) && !product.startsWith(QLatin1Char('%'))) return product;
    return QLatin1Char('%') + QString::fromLatin1(product.toUtf8().toPercentEncoding());
}

QString ShortNameFile::ProductOf(const QString& key) {
    if (!key.startsWith(QLatin1Char('%'))) return key;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(key.mid(1).toLatin1()));
}

ShortNameFile ShortNameFile::Load(const QString& path) {
    ShortNameFile file;
    file.path_ = path;
    file.ini_ = IniDocument::Load(path);
    return file;
}

QString ShortNameFile::ShortName(const QString& product) const {
    return ini_.Value(kSection, KeyOf(product));
}

void ShortNameFile::Set(const QString& product, const QString& short_name) {
    ini_.SetValue(kSection, KeyOf(product), short_name);
}

bool ShortNameFile::Save() const {
    return ini_.Save(path_);
}

bool ShortNameFile::Write(const QString& path, const QString& product, const QString& short_name) {
    ShortNameFile file = Load(path);
    file.Set(product, short_name);
    return file.Save();
}

}  // namespace oa
