// Tests of the ordered JSON writer: structure, escaping to printable ASCII, UTF-8 checks.
#include "engine/Json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace engine {
namespace {

// The text itself is compared, not a parsed copy: the default nlohmann object sorts its keys, so a
// parse would hide that "z" has to stay ahead of "a". The empty array and object check that no
// comma is left over after a container closes.
TEST(JsonWriterTest, PlacesCommasAndColonsInCallOrder) {
    JsonWriter w;
    // clang-format off
    w.BeginObject()
        .Key("z").Int(-2147483648LL)
        .Key("a").BeginArray().EndArray()
        .Key("o").BeginObject().EndObject()
        .Key("list").BeginArray()
            .Null().Bool(true)
            .BeginArray().Int(1).Int(2).EndArray()
            .BeginObject().Key("k").String("v").EndObject()
        .EndArray()
        .Key("f").Bool(false)
    .EndObject();
    // clang-format on
    EXPECT_EQ(w.text(),
              R"({"z":-2147483648,"a":[],"o":{},"list":[null,true,[1,2],{"k":"v"}],"f":false})");
}

struct EscapeCase {
    // Becomes part of the test's name, so it has to be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // Raw bytes, which may be ill-formed UTF-8 or contain a NUL.
    std::string input;
    // The expected output, surrounding quotes included.
    std::string quoted;
};

class JsonEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscapeTest, WritesPrintableAsciiOnly) {
    std::string out;
    JsonWriter::AppendQuoted(out, GetParam().input);
    EXPECT_EQ(out, GetParam().quoted);
    for (unsigned char c : out) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << out;
    // Whatever was written reads back as the same text (invalid bytes aside).
    if (IsValidUtf8(GetParam().input)) {
        // Ill-formed input cannot round-trip, since its bad bytes were replaced: "a\xFFb" reads
        // back with U+FFFD in the middle.
        EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), GetParam().input);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonEscapeTest,
    ::testing::Values(
        EscapeCase{"plain", "b a-1/~", R"("b a-1/~")"},
        EscapeCase{"quote_backslash", "a\"b\\c", R"("a\"b\\c")"},
        EscapeCase{"less_than_only", "<>&'", R"("\u003C>&'")"},
        EscapeCase{"controls", std::string("\n\t\r", 3) + std::string(1, '\0') + "\x1f\x7f",
                   R"("\u000A\u0009\u000D\u0000\u001F\u007F")"},
        EscapeCase{"latin_with_tone", "\xC7\x9C\xC3\xBC", R"("\u01DC\u00FC")"},  // ǜü
        EscapeCase{"chinese_upper_hex", "\xE5\xA3\xB0\xE6\xAF\x8D", R"("\u58F0\u6BCD")"},
        EscapeCase{"non_bmp_pair", "\xF0\x9F\x90\xB6", R"("\uD83D\uDC36")"},  // U+1F436
        EscapeCase{"top_of_range", "\xF4\x8F\xBF\xBF", R"("\uDBFF\uDFFF")"},
        EscapeCase{"stray_byte",
                   "a\xFF"
                   "b",
                   R"("a\uFFFDb")"},
        EscapeCase{"cut_sequence", "\xE5\xA3", R"("\uFFFD\uFFFD")"},
        EscapeCase{"overlong_slash", "\xC0\xAF", R"("\uFFFD\uFFFD")"},
        EscapeCase{"encoded_surrogate", "\xED\xA0\x80", R"("\uFFFD\uFFFD\uFFFD")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonWriterTest, KeysAreEscapedLikeValues) {
    JsonWriter w;
    w.BeginObject().Key("a<\"").Int(0).EndObject();
    EXPECT_EQ(w.text(), R"({"a\u003C\"":0})");
}

TEST(Utf8Test, AcceptsWellFormedAndRefusesIllFormed) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("abc\xE5\xA3\xB0\xF0\x9F\x90\xB6"));
    EXPECT_FALSE(IsValidUtf8("\x80"));
    EXPECT_FALSE(IsValidUtf8("\xE5\xA3"));
    // The two bytes would decode to 0x7F, which fits in one.
    EXPECT_FALSE(IsValidUtf8("\xC1\xBF"));          // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xBF\xBF"));      // surrogate
    // Decodes to 0x110000, one past the limit; the top_of_range case above is the last code point
    // allowed.
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
    // Long ASCII runs are passed in words: a character at any place around a word's edge,
    // and a sequence cut at the end, are still seen.
    for (size_t at = 0; at < 20; ++at) {
        SCOPED_TRACE(at);
        // The tail is never empty (at least one 'Q' when at is 19), so the first three checks have
        // ASCII after the sequence; only the last one ends the text inside it.
        const std::string ascii(at, 'Q'), tail(20 - at, 'Q');
        EXPECT_TRUE(IsValidUtf8(ascii + "\xE5\xA3\xB0" + tail));
        EXPECT_FALSE(IsValidUtf8(ascii + "\xC1\xBF" + tail));
        EXPECT_FALSE(IsValidUtf8(ascii + "\x80" + tail));
        EXPECT_FALSE(IsValidUtf8(ascii + "\xE5\xA3"));
    }
}

}  // namespace
}  // namespace engine
