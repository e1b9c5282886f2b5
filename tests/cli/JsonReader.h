// A small reader of the flat JSON objects the batch analyser writes (string keys; string,
// number and null values), written apart from the program's writer so that the tests check
// its output against the JSON grammar rather than against itself. Numbers are read with
// std::from_chars into long double.
#pragma once

#include <charconv>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace JsonReader {

struct Value {
    enum Kind { Null, Number, String, Bool } kind = Null;
    long double number = 0;
    std::string text;  // the string's value, or the number or the literal as written
};

using Object = std::map<std::string, Value>;

class Parser {
public:
    explicit Parser(std::string_view text) : t_(text) {}

    Object ParseObject() {
        Object object;
        Skip();
        Expect('{');
        Skip();
        if (Peek() == '}') {
            ++i_;
            return Finish(object);
        }
        for (;;) {
            Skip();
            std::string key = ParseString();
            Skip();
            Expect(':');
            Skip();
            if (object.count(key)) throw std::runtime_error("duplicate key " + key);
            object[key] = ParseValue();
            Skip();
            if (Peek() == ',') {
                ++i_;
                continue;
            }
            Expect('}');
            return Finish(object);
        }
    }

private:
    Object Finish(Object& object) {
        Skip();
        if (i_ != t_.size()) throw std::runtime_error("text after the object");
        return object;
    }

    char Peek() const { return i_ < t_.size() ? t_[i_] : '\0'; }
    void Skip() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
    }
    void Expect(char c) {
        if (Peek() != c) throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(i_));
        ++i_;
    }

    Value ParseValue() {
        Value v;
        if (Peek() == '"') {
            v.kind = Value::String;
            v.text = ParseString();
        } else if (t_.substr(i_, 4) == "null") {
            i_ += 4;
        } else if (t_.substr(i_, 4) == "true" || t_.substr(i_, 5) == "false") {
            v.kind = Value::Bool;
            v.text = t_[i_] == 't' ? "true" : "false";
            i_ += v.text.size();
        } else {
            v.kind = Value::Number;
            v.text = NumberText();
            const auto r = std::from_chars(v.text.data(), v.text.data() + v.text.size(), v.number);
            if (r.ec != std::errc() || r.ptr != v.text.data() + v.text.size())
                throw std::runtime_error("bad number " + v.text);
        }
        return v;
    }

    // The JSON number grammar: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    std::string NumberText() {
        const std::size_t start = i_;
        const auto digits = [&] {
            const std::size_t from = i_;
            while (Peek() >= '0' && Peek() <= '9') ++i_;
            if (i_ == from) throw std::runtime_error("digits expected at " + std::to_string(i_));
        };
        if (Peek() == '-') ++i_;
        if (Peek() == '0') {
            ++i_;
        } else {
            digits();
        }
        if (Peek() == '.') {
            ++i_;
            digits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++i_;
            if (Peek() == '+' || Peek() == '-') ++i_;
            digits();
        }
        return std::string(t_.substr(start, i_ - start));
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::runtime_error("bad hex digit");
    }

    static void AppendUtf8(std::string& s, unsigned cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string ParseString() {
        Expect('"');
        std::string s;
        for (;;) {
            if (i_ >= t_.size()) throw std::runtime_error("unterminated string");
            const char c = t_[i_++];
            if (c == '"') return s;
            if (static_cast<unsigned char>(c) < 0x20) throw std::runtime_error("raw control character in string");
            if (c != '\\') {
                s += c;
                continue;
            }
            const char e = t_[i_++];
            switch (e) {
                case '"':
                    s += '"';
                    break;
                case '\\':
                    s += '\\';
                    break;
                case '/':
                    s += '/';
                    break;
                case 'b':
                    s += '\b';
                    break;
                case 'f':
                    s += '\f';
                    break;
                case 'n':
                    s += '\n';
                    break;
                case 'r':
                    s += '\r';
                    break;
                case 't':
                    s += '\t';
                    break;
                case 'u': {
                    unsigned cp = 0;
                    for (int k = 0; k < 4; ++k) cp = cp * 16 + HexDigit(t_[i_++]);
                    AppendUtf8(s, cp);
                    break;
                }
                default:
                    throw std::runtime_error("bad escape");
            }
        }
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

// Parses one line of JSON Lines output; throws std::runtime_error on anything not JSON.
inline Object Parse(std::string_view line) { return Parser(line).ParseObject(); }

}  // namespace JsonReader
