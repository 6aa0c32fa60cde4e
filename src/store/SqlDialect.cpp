#include "store/SqlDialect.h"

#include <QRegularExpression>

namespace oa {
namespace {

// [name] outside literals becomes "name".
QString QuoteBrackets(const QString& sql) {
    QString out;
    out.reserve(sql.size());
    bool in_literal = false;
    bool in_name = false;
    for (const QChar c : sql) {
        if (in_literal) {
            in_literal = c != QLatin1Char('\'');
            out.append(c);
        } else if (in_name) {
            if (c == QLatin1Char(']')) {
                in_name = false;
                out.append(QLatin1Char('"'));
            } else {
                out.append(c);
                if (c == QLatin1Char('"')) out.append(c);
            }
        } else if (c == QLatin1Char('[')) {
            in_name = true;
            out.append(QLatin1Char('"'));
        } else {
            in_literal = c == QLatin1Char('\'');
            out.append(c);
        }
    }
    return out;
}

QRegularExpression Pattern(const QString& pattern) {
    return QRegularExpression(
        pattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

}  // namespace

QString ToMariaDbSql(const QString& sql, const QMap<QString, QString>& derived_tables) {
    QString out = QuoteBrackets(sql);
    static const QRegularExpression insert_or_ignore =
        Pattern(QStringLiteral("\\bINSERT\\s+OR\\s+IGNORE\\b"));
    static const QRegularExpression insert_or_replace =
        Pattern(QStringLiteral("\\bINSERT\\s+OR\\s+REPLACE\\b"));
    static const QRegularExpression upsert =
        Pattern(QStringLiteral("\\bON\\s+CONFLICT\\s*\\([^)]*\\)\\s*DO\\s+UPDATE\\s+SET\\b"));
    static const QRegularExpression do_nothing =
        Pattern(QStringLiteral("\\s*\\bON\\s+CONFLICT\\b[^;]*DO\\s+NOTHING\\b"));
    static const QRegularExpression excluded = Pattern(QStringLiteral("\\bexcluded\\.\"?(\\w+)\"?"));
    static const QRegularExpression default_values = Pattern(QStringLiteral("\\bDEFAULT\\s+VALUES\\b"));
    out.replace(insert_or_ignore, QStringLiteral("INSERT IGNORE"));
    out.replace(insert_or_replace, QStringLiteral("REPLACE"));
    if (out.contains(do_nothing)) {
        out.replace(do_nothing, QString());
        out.replace(Pattern(QStringLiteral("^\\s*INSERT\\b")), QStringLiteral("INSERT IGNORE"));
    }
    out.replace(upsert, QStringLiteral("ON DUPLICATE KEY UPDATE"));
    out.replace(excluded, QStringLiteral("VALUES(\\1)"));
    out.replace(default_values, QStringLiteral("() VALUES ()"));
    // "SELECT x, * FROM t" (templates number their rows so): MariaDB takes the star after a column only as
    // t.*.
    static const QRegularExpression star_after_column =
        Pattern(QStringLiteral(",\\s*\\*\\s+FROM\\s+\"?([^\\s\"(]+)\"?"));
    out.replace(star_after_column, QStringLiteral(", \"\\1\".* FROM \"\\1\""));
    // A backslash is an escape inside MariaDB's literals.
    out.replace(QStringLiteral("ESCAPE '\\'"), QStringLiteral("ESCAPE '\\\\'"));
    for (auto it = derived_tables.cbegin(); it != derived_tables.cend(); ++it) {
        const QRegularExpression table =
            Pattern(QStringLiteral("\\b(FROM|JOIN)\\s+\"?") + QRegularExpression::escape(it.key()) +
                    QStringLiteral("\"?(?!\\w)"));
        out.replace(table, QStringLiteral("\\1 (") + it.value() + QStringLiteral(") AS \"") + it.key() +
                               QLatin1Char('"'));
    }
    return out;
}

}  // namespace oa
