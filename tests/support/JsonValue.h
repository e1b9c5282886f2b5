// A small reader of JSON documents (objects, arrays, strings, numbers, true, false, null),
// written apart from the programs' writers so that the tests check their JSON against the
// grammar rather than against itself. Numbers are read with std::from_chars into long double.
#pragma once

#include <charconv>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace JsonValue {

// Turns JSON text into a tree of Value nodes by recursive descent. The free function Parse runs a
// Parser over the text; Document reads one value, and the private methods all move the shared
// offset i_ forward as they consume bytes. In a Value, kind tells which of the other fields
// carries the content, and the rest keep their defaults. A breach of the grammar ends in Fail,
// which throws std::runtime_error, so no partial tree is returned.
struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    long double number = 0;
    std::string text;  // a string's value, or a number as written
    std::vector<Value> items;
    std::map<std::string, Value> members;

    // Throws for a missing key, and for a Value that is no object, where std::map's own operator[]
    // would insert an empty member; a test that asks for an absent member thus fails with its
    // name.
    const Value& operator[](const std::string& key) const {
        const auto it = members.find(key);
        if (kind != Object || it == members.end()) throw std::runtime_error("no member " + key);
        return it->second;
    }
    // The at() call throws std::out_of_range past the end, and so for a Value that is no array,
    // since its items stay empty.
    const Value& operator[](std::size_t i) const { return items.at(i); }
};

class Parser {
public:
    explicit Parser(std::string_view text) : t_(text) {}

    // The document: one value and nothing but blanks after it.
    Value Document() {
        Value v = Parse();
        // Parse stops right behind the value, so trailing blanks must be passed before the end is
        // tested: "{} " is accepted, while "{} x" fails at offset 3.
        Skip();
        if (i_ != t_.size()) Fail("text after the value");
        return v;
    }

private:
    // Skips blanks before the value but not after it: on return i_ stands just behind the value,
    // and the caller skips what follows. Objects and arrays call it again for their members and
    // items.
    Value Parse() {
        Skip();
        if (i_ >= t_.size()) Fail("end of text");
        const char c = t_[i_];
        Value v;
        if (c == '{') {
            v.kind = Value::Object;
            ++i_;
            Skip();
            // The empty object is settled before the loop because the loop demands a key on each
            // turn. That also rejects a trailing comma: in {"a":1,} the next ParseString meets '}'
            // instead of a quote.
            if (Peek() == '}') return ++i_, v;
            for (;;) {
                Skip();
                std::string key = ParseString();
                Skip();
                Expect(':');
                // The member's value is parsed before emplace runs. For a key already present
                // emplace inserts nothing and reports false, which becomes an error instead of a
                // silently dropped value.
                if (!v.members.emplace(key, Parse()).second) Fail("duplicate key " + key);
                Skip();
                if (Peek() == ',') {
                    ++i_;
                    continue;
                }
                Expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.kind = Value::Array;
            ++i_;
            Skip();
            // As with objects, the empty array leaves here, so "[1,]" fails: after the comma Parse
            // finds ']' where a value must start.
            if (Peek() == ']') return ++i_, v;
            for (;;) {
                v.items.push_back(Parse());
                Skip();
                if (Peek() == ',') {
                    ++i_;
                    continue;
                }
                Expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = Value::String;
            v.text = ParseString();
            return v;
        }
        // Compares just the word's length, so "nullx" yields null here and the leftover x is
        // refused by the caller, be it Document or the enclosing array or object.
        for (const auto& [word, kind, flag] :
             {std::tuple{"null", Value::Null, false}, std::tuple{"true", Value::Bool, true},
              std::tuple{"false", Value::Bool, false}})
            if (t_.substr(i_, std::string_view(word).size()) == word) {
                i_ += std::string_view(word).size();
                v.kind = kind;
                v.boolean = flag;
                return v;
            }
        // A number by the JSON grammar: -? (0 | [1-9] digits*) (. digits)? ([eE] [+-]? digits)?
        const std::size_t start = i_;
        if (Peek() == '-') ++i_;
        // A leading zero ends the integer part, so of "01" the 1 is left over for the caller to
        // refuse.
        if (Peek() == '0')
            ++i_;
        else if (!Digits())
            Fail("a value");
        if (Peek() == '.') {
            ++i_;
            if (!Digits()) Fail("digits after the point");
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++i_;
            if (Peek() == '+' || Peek() == '-') ++i_;
            if (!Digits()) Fail("exponent digits");
        }
        v.kind = Value::Number;
        v.text = std::string(t_.substr(start, i_ - start));
        // The grammar was checked above because from_chars alone is laxer: it would take "01" or
        // "1." too. What can still fail here is the range, as with 1e5000.
        const auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), v.number);
        if (ec != std::errc() || end != v.text.data() + v.text.size()) Fail("number " + v.text);
        return v;
    }

    std::string ParseString() {
        Expect('"');
        std::string s;
        while (i_ < t_.size() && t_[i_] != '"') {
            // Taken as unsigned so that the bytes of UTF-8 text from 0x80 up do not turn negative
            // where char is signed and pass for control characters below.
            const unsigned char c = static_cast<unsigned char>(t_[i_++]);
            if (c < 0x20) Fail("control character in a string");
            if (c != '\\') {
                s += static_cast<char>(c);
                continue;
            }
            if (i_ >= t_.size()) Fail("escape at the end");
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
                    unsigned code = 0;
                    const auto [end, ec] = std::from_chars(t_.data() + i_, t_.data() + i_ + 4, code, 16);
                    if (ec != std::errc() || end != t_.data() + i_ + 4) Fail("\\u escape");
                    i_ += 4;
                    if (code >= 0x80) Fail("\\u escape above ASCII");  // the writer escapes only controls
                    s += static_cast<char>(code);
                    break;
                }
                default:
                    Fail("escape");
            }
        }
        // The loop also stops at the end of the text; there Peek gives '\0', so an unclosed string
        // fails here.
        Expect('"');
        return s;
    }

    // Consumes a run of digits, possibly none, and tells whether there was at least one.
    bool Digits() {
        const std::size_t start = i_;
        while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
        return i_ > start;
    }
    // Gives '\0' at the end of the text, which equals none of the characters the callers look for,
    // so they need no bounds check of their own.
    char Peek() const { return i_ < t_.size() ? t_[i_] : '\0'; }
    void Skip() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
    }
    // Advances only after the match, so the offset in the message is that of the unexpected
    // character: {"a" 1} gives "expected ':' at offset 5".
    void Expect(char c) {
        if (Peek() != c) Fail(std::string("'") + c + "'");
        ++i_;
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("JSON: expected " + what + " at offset " + std::to_string(i_));
    }

    // A view, not a copy: the text must outlive the Parser. The Values built from it own their
    // strings.
    std::string_view t_;
    std::size_t i_ = 0;
};

inline Value Parse(std::string_view text) { return Parser(text).Document(); }

}  // namespace JsonValue
