#include "config/ShortNameFile.h"

namespace oa {

ShortNameFile ShortNameFile::Load(const QString& path) {
    ShortNameFile file;
    file.path_ = path;
    file.ini_ = IniDocument::Load(path);
    return file;
}

QString ShortNameFile::ShortName(const QString& product) const {
    return ini_.Value(kSection, product);
}

void ShortNameFile::Set(const QString& product, const QString& short_name) {
    ini_.SetValue(kSection, product, short_name);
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
