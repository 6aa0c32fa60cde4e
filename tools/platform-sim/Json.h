/*
 * Thin json-c helpers. JsonPtr releases a reference at scope exit, Str and Member read members and
 * tolerate null objects, Set adds or replaces a string member, and Text serializes compactly.
 */
#pragma once

// Small helpers over json-c for the simulator's seed and answers.
#include <json-c/json.h>

#include <memory>
#include <string>

namespace sim {

struct JsonPut {
    void operator()(json_object* o) const { json_object_put(o); }
};
using JsonPtr = std::unique_ptr<json_object, JsonPut>;

inline std::string Str(json_object* object, const char* name, const std::string& fallback = {}) {
    json_object* member = nullptr;
    // A missing member and a JSON null both give the fallback. Non-string members come back as
    // their JSON text, so an int64 id comes back as its decimal digits.
    if (!object || !json_object_object_get_ex(object, name, &member) || !member) return fallback;
    return json_object_get_string(member);
}

inline json_object* Member(json_object* object, const char* name) {
    json_object* member = nullptr;
    return object && json_object_object_get_ex(object, name, &member) ? member : nullptr;
}

inline void Set(json_object* object, const char* name, const std::string& value) {
    json_object_object_add(object, name, json_object_new_string(value.c_str()));
}

inline std::string Text(json_object* object) {
    return json_object_to_json_string_ext(object, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE);
}

}  // namespace sim
