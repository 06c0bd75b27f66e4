// Tests of the log: whatever text from outside a line carries, one event stays one line.
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(LogTest, ControlCharactersAndBadBytesAreEscaped) {
    struct Case {
        // A std::string, not a char pointer, so that the case with a NUL keeps the bytes after it.
        std::string raw;
        std::string shown;
    };
    // Line breaks and tabs get their short escapes, other ASCII controls \xNN. A well-formed C1
    // control is shown by code point (C2 9B is U+009B), while ill-formed bytes are shown one by
    // one with their values kept.
    const Case cases[] = {
        {"plain text, 汉字 ā ǚ", "plain text, 汉字 ā ǚ"},
        {"two\nlines\r\tand a tab", "two\\nlines\\r\\tand a tab"},
        {std::string("cut\0short", 9), "cut\\x00short"},
        {"\x1b[31mred\x1b[0m\x07", "\\x1b[31mred\\x1b[0m\\x07"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b"
         "2J \xc2\x85",
         "c1 \\u009b2J \\u0085"},
        {"latin1 caf\xe9, lone \xe6\xb1", "latin1 caf\\xe9, lone \\xe6\\xb1"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(Log::OneLine(c.raw), c.shown) << c.shown;
}

TEST(LogTest, LongTextIsCutAtACharacterBoundary) {
    // One byte, three bytes, and one byte that grows to two when escaped, so the cut meets
    // different character widths.
    for (const std::string unit : {"x", "汉", "\n"}) {
        std::string raw;
        while (raw.size() < 5000) raw += unit;
        const std::string line = Log::OneLine(raw);
        EXPECT_LE(line.size(), Log::kMaxLineBytes + 40) << unit;
        EXPECT_NE(line.find("more bytes cut)"), std::string::npos);
        // What is kept is whole characters: the cut text escapes to itself.
        const std::string kept = line.substr(0, line.find(" ... ("));
        // For the "\n" unit this also needs a backslash to pass unchanged, or the kept escapes
        // would be escaped again.
        EXPECT_EQ(Log::OneLine(kept), kept) << unit;
    }
}

TEST(LogTest, InfoAndTraceKeepOneEventOnOneLine) {
    Log::SetQuiet(true);
    // The log's lines outlive a single test, and the count below needs an empty start.
    Log::ClearLines();
    std::vector<std::string> seen;
    const int id = Log::AddObserver([&](std::string_view kind, std::string_view text) {
        seen.push_back(std::string(kind) + " " + std::string(text));
    });
    Log::Info("pet name \"Dog\n1.00 save\"");
    Log::Trace("sound", std::string("a\0b\nc", 5));
    // The observer holds a reference to the local vector, so it has to go before the test returns.
    Log::RemoveObserver(id);
    // Two events reached the observer but one line is stored: Trace only notifies, under its own
    // kind.
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines()[0], "pet name \"Dog\\n1.00 save\"");
    EXPECT_EQ(seen,
              (std::vector<std::string>{"log pet name \"Dog\\n1.00 save\"", "sound a\\x00b\\nc"}));
    Log::ClearLines();
}

}  // namespace
}  // namespace engine
