// An ordered, compact JSON writer with ASCII-only escaping, and a UTF-8 check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Builds compact JSON text (no spaces, no line breaks) in exactly the order of the calls.
// Commas and colons are placed by the writer. Strings are escaped so that the text is
// printable ASCII: " and \ get a backslash; every other character outside 0x20..0x7E,
// and <, becomes \uXXXX with uppercase hex digits (a surrogate pair above U+FFFF). Bytes
// that are not valid UTF-8 are written as \uFFFD.
//
//   JsonWriter w;
//   w.BeginObject().Key("a").Int(1).Key("b").BeginArray().Null().EndArray().EndObject();
//   w.text() == R"({"a":1,"b":[null]})"
//
// The calls must form one well-formed value: Key only directly inside an object and
// followed by exactly one value.
class JsonWriter {
  public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view name);
    JsonWriter& Int(int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& String(std::string_view utf8);
    JsonWriter& Null();
    // A value written before, as it stands (it must be one complete JSON value).
    JsonWriter& Raw(std::string_view json);
    // Room for at least bytes of text.
    void Reserve(size_t bytes) { out_.reserve(bytes); }

    const std::string& text() const { return out_; }
    std::string Take() { return std::move(out_); }

    // Appends utf8 as a quoted, escaped JSON string.
    static void AppendQuoted(std::string& out, std::string_view utf8);

  private:
    void BeforeValue();

    struct Level {
        bool object = false;
        bool empty = true;
    };
    std::string out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// Length of the well-formed UTF-8 sequence at the start of bytes (1 for ASCII), or 0 when the
// first character is not one (or bytes is empty).
size_t Utf8SequenceLength(std::string_view bytes);

}  // namespace engine
