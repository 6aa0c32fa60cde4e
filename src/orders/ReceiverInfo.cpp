#include "orders/ReceiverInfo.h"

#include "common/TextCodec.h"
#include "common/TextUtil.h"

namespace oa {
namespace {

// Blanks at both ends, ASCII and ideographic.
QStringView Trim(QStringView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.sliced(start, end - start);
}

QStringView At(const TextParts& parts, qsizetype index) {
    return index < parts.size() ? parts[index] : QStringView();
}

QString JoinFrom(const TextParts& parts, qsizetype from) {
    QString joined;
    for (qsizetype i = from; i < parts.size(); ++i) joined += parts[i];
    return joined;
}

// Province, city, district and street from the blank-separated area pieces: with more than three pieces
// the fourth and later make the street; otherwise there is no district.
void ReadArea(const TextParts& pieces, ReceiverInfo* info) {
    info->province = Trim(At(pieces, 0)).toString();
    info->city = Trim(At(pieces, 1)).toString();
    if (pieces.size() > 3) {
        info->district = Trim(At(pieces, 2)).toString();
        info->street = JoinFrom(pieces, 3);
    } else {
        info->street = Trim(At(pieces, 2)).toString();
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
    // The parts and pieces are views into rest: only the fields kept are copied out.
    const TextParts parts = SplitParts(rest, QLatin1Char(','));
    const qsizetype n = parts.size();
    if (n == 3) {
        info.name = Trim(parts[0]).toString();
        info.mobile = Trim(parts[1]).toString();
        const TextParts pieces = SplitParts(parts[2], QLatin1Char(' '));
        const qsizetype m = pieces.size();
        if (m == 3) {
            info.province = Trim(pieces[0]).toString();
            info.city = Trim(pieces[1]).toString();
            info.street = Trim(pieces[2]).toString();
        } else if (m >= 4) {
            info.province = Trim(pieces[0]).toString();
            info.city = Trim(pieces[1]).toString();
            info.district = Trim(pieces[2]).toString();
            info.street = m == 4 ? Trim(pieces[3]).toString() : Trim(JoinFrom(pieces, 3)).toString();
        }
    } else if (n > 3) {
        info.name = Trim(parts[0]).toString();
        info.mobile = Trim(parts[1]).toString();
        if (GbkByteLength(parts[2]) > 21) {
            // The address came third.
            const QString address = JoinFrom(parts, 2);
            ReadArea(SplitParts(Trim(address), QLatin1Char(' ')), &info);
        } else {
            info.phone = Trim(parts[2]).toString();
            const QString area = JoinFrom(parts, 3);
            const TextParts pieces = SplitParts(Trim(area), QLatin1Char(' '));
            if (pieces.size() == 2) {
                info.province = Trim(pieces[0]).toString();
                info.street = Trim(pieces[1]).toString();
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
