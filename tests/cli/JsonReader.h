// The flat JSON objects the batch analyser writes, one per line (string keys; string, number,
// true, false and null values), read by the tests' JSON reader (support/JsonValue.h).
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/JsonValue.h"

namespace JsonReader {

struct Value {
    enum Kind { Null, Number, String, Bool } kind = Null;
    long double number = 0;
    std::string text;  // the string's value, or the number or the literal as written
};

using Object = std::map<std::string, Value>;

// Parses one line of JSON Lines output; throws std::runtime_error on anything not JSON or not a
// flat object.
inline Object Parse(std::string_view line) {
    const JsonValue::Value document = JsonValue::Parse(line);
    if (document.kind != JsonValue::Value::Object) throw std::runtime_error("not an object");
    Object object;
    for (const auto& [key, member] : document.members) {
        Value& v = object[key];
        switch (member.kind) {
            case JsonValue::Value::Null:
                break;
            case JsonValue::Value::Number:
                v = {Value::Number, member.number, member.text};
                break;
            case JsonValue::Value::String:
                v = {Value::String, 0, member.text};
                break;
            case JsonValue::Value::Bool:
                v = {Value::Bool, 0, member.boolean ? "true" : "false"};
                break;
            default:
                throw std::runtime_error("nested value at " + key);
        }
    }
    return object;
}

}  // namespace JsonReader
