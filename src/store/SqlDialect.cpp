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

// The statement with every literal's text, and every quoted name that is more than one word, set aside: the
// rewrites below look at SQL, never at text a literal or a name happens to hold.
struct Masked {
    QString sql;
    QStringList literals;
    QStringList names;
};

QString Placeholder(QChar mark, qsizetype n) {
    return mark + QString::number(n) + mark;
}

Masked Mask(const QString& sql) {
    static const QRegularExpression one_word(QStringLiteral("^\\w+$"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    Masked masked;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar quote = sql[i];
        if (quote != QLatin1Char('\'') && quote != QLatin1Char('"')) {
            masked.sql.append(quote);
            ++i;
            continue;
        }
        // To the closing quote; a doubled quote is one inside.
        qsizetype end = i + 1;
        QString text;
        while (end < sql.size()) {
            if (sql[end] == quote) {
                if (end + 1 < sql.size() && sql[end + 1] == quote) {
                    text.append(quote).append(quote);
                    end += 2;
                    continue;
                }
                break;
            }
            text.append(sql[end++]);
        }
        if (quote == QLatin1Char('"') && one_word.match(text).hasMatch()) {
            masked.sql.append(quote + text + quote);
        } else if (quote == QLatin1Char('"')) {
            masked.sql.append(quote + Placeholder(QChar(2), masked.names.size()) + quote);
            masked.names.append(text);
        } else {
            masked.sql.append(quote + Placeholder(QChar(1), masked.literals.size()) + quote);
            masked.literals.append(text);
        }
        i = end + 1;
    }
    return masked;
}

QString Unmask(QString sql, const Masked& masked) {
    for (qsizetype n = 0; n < masked.names.size(); ++n)
        sql.replace(Placeholder(QChar(2), n), masked.names[n]);
    // A backslash is an escape inside MariaDB's literals, and plain text inside SQLite's.
    for (qsizetype n = 0; n < masked.literals.size(); ++n) {
        QString text = masked.literals[n];
        sql.replace(Placeholder(QChar(1), n), text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")));
    }
    return sql;
}

QRegularExpression Pattern(const QString& pattern) {
    return QRegularExpression(
        pattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

}  // namespace

QString ToMariaDbSql(const QString& sql, const QMap<QString, QString>& derived_tables) {
    const Masked masked = Mask(QuoteBrackets(sql));
    QString out = masked.sql;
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
    for (auto it = derived_tables.cbegin(); it != derived_tables.cend(); ++it) {
        const QRegularExpression table =
            Pattern(QStringLiteral("\\b(FROM|JOIN)\\s+\"?") + QRegularExpression::escape(it.key()) +
                    QStringLiteral("\"?(?!\\w)"));
        out.replace(table, QStringLiteral("\\1 (") + it.value() + QStringLiteral(") AS \"") + it.key() +
                               QLatin1Char('"'));
    }
    return Unmask(out, masked);
}

}  // namespace oa
