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

// The parts from the given one on, joined without a separator, into into (which must not hold them).
void JoinInto(const TextParts& parts, qsizetype from, QString& into) {
    into.resize(0);
    for (qsizetype i = from; i < parts.size(); ++i) into += parts[i];
}

}  // namespace

QString ReceiverInfo::ToText() const {
    return name + QStringLiteral(", ") + mobile + QStringLiteral(", ") + phone + QStringLiteral(", ") +
           province + QLatin1Char(' ') + city + QLatin1Char(' ') + district + QLatin1Char(' ') + street +
           QLatin1Char('(') + postcode + QLatin1Char(')');
}

ReceiverInfo ReceiverInfoParse(QStringView text) {
    ReceiverParser parser;
    const ReceiverParser::Parts& parts = parser.Parse(text);
    ReceiverInfo info;
    info.name = parts.name.toString();
    info.phone = parts.phone.toString();
    info.mobile = parts.mobile.toString();
    info.province = parts.province.toString();
    info.city = parts.city.toString();
    info.district = parts.district.toString();
    info.street = parts.street.toString();
    info.postcode = parts.postcode.toString();
    return info;
}

const ReceiverParser::Parts& ReceiverParser::Parse(QStringView text) {
    parts_ = Parts();
    // The post code: the last 8 GBK bytes without their brackets.
    postcode_.resize(0);
    postcode_ += GbkByteBack(text, 8);
    postcode_.removeIf([](QChar c) { return c == QLatin1Char('(') || c == QLatin1Char(')'); });
    parts_.postcode = postcode_;
    bracketed_.resize(0);
    bracketed_ += QLatin1Char('(');
    bracketed_ += parts_.postcode;
    bracketed_ += QLatin1Char(')');
    // The rest: the text without double blanks, then without the bracketed post code, then without
    // full-width brackets, each step on what the one before left.
    rest_.resize(0);
    rest_ += text;
    RemoveAll(rest_, u"  ");
    RemoveAll(rest_, bracketed_);
    rest_.removeIf([](QChar c) { return c == QChar(0xFF08) || c == QChar(0xFF09); });

    // Province, city, district and street from the blank-separated area pieces: with more than three pieces
    // the fourth and later make the street; otherwise there is no district.
    const auto read_area = [this](const TextParts& pieces) {
        parts_.province = Trim(At(pieces, 0));
        parts_.city = Trim(At(pieces, 1));
        if (pieces.size() > 3) {
            parts_.district = Trim(At(pieces, 2));
            JoinInto(pieces, 3, street_);
            parts_.street = street_;
        } else {
            parts_.street = Trim(At(pieces, 2));
        }
    };
    // The parts and pieces are views into rest_ or joined_; a street of several pieces is joined into
    // street_.
    const TextParts parts = SplitParts(rest_, QLatin1Char(','));
    const qsizetype n = parts.size();
    if (n == 3) {
        parts_.name = Trim(parts[0]);
        parts_.mobile = Trim(parts[1]);
        const TextParts pieces = SplitParts(parts[2], QLatin1Char(' '));
        const qsizetype m = pieces.size();
        if (m == 3) {
            parts_.province = Trim(pieces[0]);
            parts_.city = Trim(pieces[1]);
            parts_.street = Trim(pieces[2]);
        } else if (m >= 4) {
            parts_.province = Trim(pieces[0]);
            parts_.city = Trim(pieces[1]);
            parts_.district = Trim(pieces[2]);
            if (m == 4) {
                parts_.street = Trim(pieces[3]);
            } else {
                JoinInto(pieces, 3, street_);
                parts_.street = Trim(street_);
            }
        }
    } else if (n > 3) {
        parts_.name = Trim(parts[0]);
        parts_.mobile = Trim(parts[1]);
        if (GbkByteLength(parts[2]) > 21) {
            // The address came third.
            JoinInto(parts, 2, joined_);
            read_area(SplitParts(Trim(joined_), QLatin1Char(' ')));
        } else {
            parts_.phone = Trim(parts[2]);
            JoinInto(parts, 3, joined_);
            const TextParts pieces = SplitParts(Trim(joined_), QLatin1Char(' '));
            if (pieces.size() == 2) {
                parts_.province = Trim(pieces[0]);
                parts_.street = Trim(pieces[1]);
            } else {
                read_area(pieces);
            }
        }
    }
    // Joining the street's pieces can make the bracketed post code again.
    if (IndexOfShort(parts_.street, bracketed_) >= 0) {
        QString street = parts_.street.toString();
        RemoveAll(street, bracketed_);
        street_ = std::move(street);
        parts_.street = street_;
    }
    return parts_;
}

}  // namespace oa
