#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

struct json_object;

namespace oa {

// A read-only view of one value in a parsed JSON text (json-c). Absent or null members read as the
// number 0 and as the text "0", which is how the platform's answers are read everywhere.
class JsonNode {
  public:
    JsonNode() = default;
    static JsonNode Parse(const QString& text);  // invalid when the text is not JSON

    bool IsValid() const { return node_ != nullptr; }
    bool IsObject() const;
    bool IsArray() const;
    bool IsString() const;
    bool IsTrue() const;  // the JSON value true

    JsonNode Member(const char* name) const;
    bool Has(const char* name) const;
    qsizetype Size() const;  // array length; 0 for anything else
    JsonNode At(qsizetype index) const;

    QString Text() const;  // strings as they are, other values as their JSON text; absent or null "0"
    qint64 Int64() const;  // 64-bit integer; strings of digits too
    double Number() const;
    QString Int64Text() const;  // decimal text of the 64-bit value
    // An id as the platform wrote it, digits of any length from a number or a string; empty when the value is
    // not a positive whole number, or a number too large for the parser to have kept exactly.
    QString IdText() const;
    QString YuanText() const;  // money in fen as yuan text without trailing zeros: 1250 -> "12.5"
    QString JsonText() const;  // the value written back as compact JSON
    QDateTime Time() const;    // a platform time text, see ReadPlatformTime

    // An object's members in document order; empty for anything else.
    QList<QPair<QString, JsonNode>> Members() const;

  private:
    JsonNode(std::shared_ptr<json_object> root, json_object* node) : root_(std::move(root)), node_(node) {}
    std::shared_ptr<json_object> root_;
    json_object* node_ = nullptr;
};

// "20130501100000000+0800" (yyyyMMddHHmmssSSS and a zone) or "2013-05-01 10:00:00". The wall-clock time
// is kept as the platform states it, so times sent back (payStartTime) are in the platform's own clock.
QDateTime ReadPlatformTime(const QString& text);

}  // namespace oa
