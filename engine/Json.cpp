// The ordered JSON writer and its escaping.
#include "engine/Json.h"

#include <cstring>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at bytes[i]; advances i past it. An ill-formed sequence gives no
// value and advances i by one byte.
bool DecodeOne(std::string_view bytes, size_t& i, char32_t& cp) {
    const auto byteAt = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // The caller must make sure that i is below bytes.size(); there is no check for an empty rest.
    const unsigned char b0 = byteAt(i);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    size_t len = 0;
    char32_t min = 0;
    // C0 and C1 are left out because they could only start overlong two-byte forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return false;
    }
    if (i + len > bytes.size()) {
        ++i;
        return false;
    }
    for (size_t k = 1; k < len; ++k) {
        const unsigned char b = byteAt(i + k);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded on its
            // own: E2 82 41 fails twice and then gives A.
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms such as E0 80 80 fall below min, and F4 90 80 80 gives 0x110000, past the
    // last code point.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += len;
    return true;
}

void AppendUnit(std::string& out, uint32_t unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\u";
    out += kHex[(unit >> 12) & 0xF];
    out += kHex[(unit >> 8) & 0xF];
    out += kHex[(unit >> 4) & 0xF];
    out += kHex[unit & 0xF];
}

}  // namespace

void JsonWriter::AppendQuoted(std::string& out, std::string_view utf8) {
    out += '"';
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (!DecodeOne(utf8, i, cp)) cp = kReplacement;
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp >= 0x20 && cp <= 0x7E && cp != '<') {
            out += static_cast<char>(cp);
        } else if (cp < 0x10000) {
            AppendUnit(out, static_cast<uint32_t>(cp));
        } else {
            const uint32_t v = static_cast<uint32_t>(cp) - 0x10000;
            AppendUnit(out, 0xD800 + (v >> 10));
            AppendUnit(out, 0xDC00 + (v & 0x3FF));
        }
    }
    out += '"';
}

void JsonWriter::BeforeValue() {
    // Key has already placed its own comma, so the value after it only uses up the flag.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!levels_.empty()) {
        if (!levels_.back().empty) out_ += ',';
        levels_.back().empty = false;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    out_ += '{';
    levels_.push_back({true, true});
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    out_ += '}';
    // The parent was marked as not empty when this object began, so the next sibling gets its
    // comma.
    if (!levels_.empty()) levels_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    out_ += '[';
    levels_.push_back({false, true});
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    out_ += ']';
    if (!levels_.empty()) levels_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
    BeforeValue();
    AppendQuoted(out_, name);
    out_ += ':';
    // Set after BeforeValue, which would otherwise take the key for a value and leave out its
    // comma.
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
    BeforeValue();
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8) {
    BeforeValue();
    AppendQuoted(out_, utf8);
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::Raw(std::string_view json) {
    BeforeValue();
    out_ += json;
    return *this;
}

size_t Utf8SequenceLength(std::string_view bytes) {
    if (bytes.empty()) return 0;
    size_t i = 0;
    char32_t cp = 0;
    // i moves by one on failure too, so the result of DecodeOne decides, not i.
    return DecodeOne(bytes, i, cp) ? i : 0;
}

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    char32_t cp = 0;
    while (i < bytes.size()) {
        // Runs of ASCII (all of a Base64 text) are passed eight bytes at a time.
        while (bytes.size() - i >= 8) {
            uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i, 8);
            // A set top bit in one of the eight bytes means non-ASCII; the mask is the same for
            // each byte, so byte order does not matter.
            if ((word & 0x8080808080808080ull) != 0) break;
            i += 8;
        }
        // The eight-byte steps can land exactly on the end, where DecodeOne would have no byte to
        // read.
        if (i == bytes.size()) break;
        if (!DecodeOne(bytes, i, cp)) return false;
    }
    return true;
}

}  // namespace engine
