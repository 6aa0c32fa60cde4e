#pragma once

#include <QByteArray>
#include <QString>

// Code pages of the platform's Chinese texts. GB18030 stands in for GBK: it is a strict superset and
// byte-identical for every GBK character, so old GBK files read unchanged and nothing turns into "?".
namespace oa {

QByteArray EncodeGb18030(QStringView text);
QString DecodeGb18030(QByteArrayView bytes);
QByteArray EncodeBig5(QStringView text);
QString DecodeBig5(QByteArrayView bytes);

// Traditional characters mapped to simplified ones (ICU's Traditional-Simplified transliterator).
QString ToSimplified(const QString& text);
// Big5 bytes decoded and mapped to simplified characters.
QString Big5ToGbkSimplified(QByteArrayView big5);

// Length in GBK bytes (GB18030 bytes): ASCII 1, a GBK character 2, a character beyond GBK 4.
qsizetype GbkByteLength(QStringView text);
// The longest front / back of text whose GBK length is at most max_bytes. A character that would be
// split is left out whole, so no half character is ever produced. A view into text.
QStringView GbkByteFront(QStringView text, qsizetype max_bytes);
QStringView GbkByteBack(QStringView text, qsizetype max_bytes);

}  // namespace oa
