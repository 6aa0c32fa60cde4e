#include "platform/Json.h"

#include <json-c/json.h>

#include "common/NumberText.h"

namespace oa {

JsonNode JsonNode::Parse(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    json_tokener* tokener = json_tokener_new();
    json_object* root = json_tokener_parse_ex(tokener, utf8.constData(), static_cast<int>(utf8.size()));
    const bool complete = json_tokener_get_error(tokener) == json_tokener_success;
    json_tokener_free(tokener);
    if (!root || !complete) {
        if (root) json_object_put(root);
        return {};
    }
    std::shared_ptr<json_object> owner(root, [](json_object* o) { json_object_put(o); });
    return JsonNode(owner, root);
}

bool JsonNode::IsObject() const {
    return node_ && json_object_is_type(node_, json_type_object);
}
bool JsonNode::IsArray() const {
    return node_ && json_object_is_type(node_, json_type_array);
}
bool JsonNode::IsString() const {
    return node_ && json_object_is_type(node_, json_type_string);
}

bool JsonNode::IsTrue() const {
    return node_ && json_object_is_type(node_, json_type_boolean) && json_object_get_boolean(node_);
}

JsonNode JsonNode::Member(const char* name) const {
    json_object* member = nullptr;
    if (!IsObject() || !json_object_object_get_ex(node_, name, &member) || !member) return {};
    return JsonNode(root_, member);
}

bool JsonNode::Has(const char* name) const {
    return IsObject() && json_object_object_get_ex(node_, name, nullptr);
}

qsizetype JsonNode::Size() const {
    return IsArray() ? static_cast<qsizetype>(json_object_array_length(node_)) : 0;
}

JsonNode JsonNode::At(qsizetype index) const {
    if (index < 0 || index >= Size()) return {};
    json_object* element = json_object_array_get_idx(node_, static_cast<size_t>(index));
    return element ? JsonNode(root_, element) : JsonNode();
}

QString JsonNode::Text() const {
    if (!node_) return QStringLiteral("0");
    // With its length: a text may hold U+0000, and nothing after it may be lost.
    if (IsString())
        return QString::fromUtf8(json_object_get_string(node_), json_object_get_string_len(node_));
    if (json_object_is_type(node_, json_type_int)) return Int64Text();
    if (json_object_is_type(node_, json_type_double)) return NumberText(json_object_get_double(node_));
    return JsonText();
}

qint64 JsonNode::Int64() const {
    return node_ ? json_object_get_int64(node_) : 0;
}

double JsonNode::Number() const {
    return node_ ? json_object_get_double(node_) : 0.0;
}

QString JsonNode::Int64Text() const {
    return QString::number(Int64());
}

QString JsonNode::IdText() const {
    QString text;
    if (IsString()) {
        text = Text().trimmed();
    } else if (node_ && json_object_is_type(node_, json_type_int)) {
        text = JsonText();
        // json-c clamps a larger integer to the largest unsigned one: that value may stand for any id.
        if (text == QLatin1String("18446744073709551615")) return {};
    } else {
        return {};
    }
    if (text.isEmpty() || text.front() == QLatin1Char('0')) return {};
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    }
    return text;
}

QList<QPair<QString, JsonNode>> JsonNode::Members() const {
    QList<QPair<QString, JsonNode>> members;
    if (!IsObject()) return members;
    json_object_object_foreach(node_, name, value)
        members.append({QString::fromUtf8(name), JsonNode(root_, value)});
    return members;
}

QString JsonNode::YuanText() const {
    return NumberText(static_cast<double>(Int64()) / 100.0);
}

QString JsonNode::JsonText() const {
    if (!node_) return QStringLiteral("0");
    return QString::fromUtf8(
        json_object_to_json_string_ext(node_, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE));
}

QDateTime JsonNode::Time() const {
    return IsValid() ? ReadPlatformTime(Text()) : QDateTime();
}

QDateTime ReadPlatformTime(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() >= 14 && trimmed.at(4) != QLatin1Char('-')) {
        const QDateTime time = QDateTime::fromString(trimmed.left(14), QStringLiteral("yyyyMMddHHmmss"));
        if (time.isValid()) return time;
    }
    return QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace oa
