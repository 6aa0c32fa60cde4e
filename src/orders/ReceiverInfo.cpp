#include "orders/ReceiverInfo.h"

#include <QStringList>

#include "common/TextCodec.h"

namespace oa {
namespace {

// Blanks at both ends, ASCII and ideographic.
QString Trim(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

QString At(const QStringList& parts, qsizetype index) {
    return index < parts.size() ? parts[index] : QString();
}

QString JoinFrom(const QStringList& parts, qsizetype from) {
    QString joined;
    for (qsizetype i = from; i < parts.size(); ++i) joined += parts[i];
    return joined;
}

// Province, city, district and street from the blank-separated area pieces: with more than three pieces
// the fourth and later make the street; otherwise there is no district.
void ReadArea(const QStringList& pieces, ReceiverInfo* info) {
    info->province = Trim(At(pieces, 0));
    info->city = Trim(At(pieces, 1));
    if (pieces.size() > 3) {
        info->district = Trim(At(pieces, 2));
        info->street = JoinFrom(pieces, 3);
    } else {
        info->street = Trim(At(pieces, 2));
    }
}

}  // namespace

QString ReceiverInfo::ToText() const {
    return name + QStringLiteral(", ") + mobile + QStringLiteral(", ") + phone + QStringLiteral(", ") +
           province + QLatin1Char(' ') + city + QLatin1Char(' ') + district + QLatin1Char(' ') + street +
           QLatin1Char('(') + postcode + QLatin1Char(')');
}

ReceiverInfo ReceiverInfoParse(const QString& text) {
    ReceiverInfo info;
    QString postcode = GbkByteBack(text, 8);
    postcode.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QString bracketed = QLatin1Char('(') + postcode + QLatin1Char(')');
    QString rest = text;
    rest.remove(QStringLiteral("  "));
    rest.remove(bracketed);
    rest.remove(QChar(0xFF08)).remove(QChar(0xFF09));
    const QStringList parts = rest.split(QLatin1Char(','));
    const qsizetype n = parts.size();
    if (n == 3) {
        info.name = Trim(parts[0]);
        info.mobile = Trim(parts[1]);
        const QStringList pieces = parts[2].split(QLatin1Char(' '));
        const qsizetype m = pieces.size();
        if (m == 3) {
            info.province = Trim(pieces[0]);
            info.city = Trim(pieces[1]);
            info.street = Trim(pieces[2]);
        } else if (m >= 4) {
            info.province = Trim(pieces[0]);
            info.city = Trim(pieces[1]);
            info.district = Trim(pieces[2]);
            info.street = Trim(m == 4 ? pieces[3] : JoinFrom(pieces, 3));
        }
    } else if (n > 3) {
        info.name = Trim(parts[0]);
        info.mobile = Trim(parts[1]);
        if (GbkByteLength(parts[2]) > 21) {
            // The address came third.
            const QStringList pieces = Trim(JoinFrom(parts, 2)).split(QLatin1Char(' '));
            ReadArea(pieces, &info);
        } else {
            info.phone = Trim(parts[2]);
            const QStringList pieces = Trim(JoinFrom(parts, 3)).split(QLatin1Char(' '));
            if (pieces.size() == 2) {
                info.province = Trim(pieces[0]);
                info.street = Trim(pieces[1]);
            } else {
                ReadArea(pieces, &info);
            }
        }
    }
    info.street.remove(bracketed);
    info.postcode = postcode;
    return info;
}

}  // namespace oa
