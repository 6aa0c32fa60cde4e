#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "config/AtomicFile.h"

namespace oa {

// One INI file in the Windows profile format: "[section]" lines followed by "key=value" lines.
// Section and key names match without regard to case; file order, comments and unknown lines are kept.
// Files are read as GB18030 (a superset of GBK, so GBK files read unchanged; a UTF-8 or UTF-16 byte
// order mark is honoured) and written as GB18030 with CRLF line ends.
class IniDocument {
  public:
    static IniDocument Load(const QString& path);
    static IniDocument Parse(const QByteArray& bytes);

    // The stored value, or fallback when the section or key is absent.
    QString Value(const QString& section, const QString& key, const QString& fallback = {}) const;
    bool Contains(const QString& section, const QString& key) const;
    void SetValue(const QString& section, const QString& key, const QString& value);
    bool RemoveSection(const QString& section);
    bool RemoveKey(const QString& section, const QString& key);
    QStringList SectionNames() const;
    QStringList Keys(const QString& section) const;

    QByteArray Serialize() const;
    bool Save(const QString& path, FileAccess access = FileAccess::kShared) const;  // atomic replace

  private:
    struct Line {
        enum class Kind { kSection, kEntry, kOther };
        Kind kind = Kind::kOther;
        QString name;   // section name or key
        QString value;  // entry value
        QString raw;    // the line as read; regenerated for edited lines
    };
    qsizetype FindSection(const QString& section) const;
    qsizetype SectionEnd(qsizetype header) const;
    qsizetype FindEntry(qsizetype header, const QString& key) const;

    QList<Line> lines_;
};

// Whether a name the user chose can stand as a section or key name and be read back as itself: not empty,
// no blanks around it, no "[", "]", "=" or line break, and not starting with ";" or "#" (comment lines).
bool IsIniSafeName(const QString& name);

// The profile operations, each one a whole read (and write) of the file.
QString ReadIni(const QString& path, const QString& section, const QString& key,
                const QString& fallback = {});
bool WriteIni(const QString& path, const QString& section, const QString& key, const QString& value,
              FileAccess access = FileAccess::kShared);
bool DeleteIniSection(const QString& path, const QString& section);
QStringList IniSectionNames(const QString& path);

}  // namespace oa
