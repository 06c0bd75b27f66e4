// Number conversions of the portability header (the browser build has its own versions) and
// clip lengths of Ogg Vorbis files.
#include "engine/Portability.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Resources.h"

namespace {

TEST(PortabilityTest, FromCharsReadsNumbersAsTheStandardDoes) {
    // When ok is false, value and used are not read; the loop then checks that the output and the
    // start pointer are unchanged.
    struct Case {
        const char* text;
        bool ok;
        double value;
        size_t used;
    };
    // "0x10" yields 0 with one character used, since reading stops at the x. Like std::from_chars,
    // and unlike strtod, the function must refuse a leading plus sign or space.
    for (const Case& c :
         {Case{"1.5", true, 1.5, 3}, Case{"-0.25", true, -0.25, 5}, Case{"2.5x", true, 2.5, 3},
          Case{"3e2", true, 300, 3}, Case{".5", true, 0.5, 2}, Case{"0x10", true, 0, 1},
          Case{"+1", false, 0, 0}, Case{" 1", false, 0, 0}, Case{"", false, 0, 0},
          Case{"abc", false, 0, 0}, Case{"-", false, 0, 0}}) {
        SCOPED_TRACE(c.text);
        std::string s = c.text;
        // No case has this value, so a write on failure would show.
        double d = -99;
        auto r = engine::FromChars(s.data(), s.data() + s.size(), d);
        EXPECT_EQ(r.ec == std::errc{}, c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(d, c.value);
            EXPECT_EQ(static_cast<size_t>(r.ptr - s.data()), c.used);
        } else {
            EXPECT_EQ(d, -99);  // untouched
            EXPECT_EQ(r.ptr, s.data());
        }
    }
    std::string big = "1e400";
    double d = 0;
    EXPECT_EQ(engine::FromChars(big.data(), big.data() + big.size(), d).ec,
              std::errc::result_out_of_range);
    float f = 0;
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the range has to be
    // judged by the type of the output argument.
    std::string tooBigForFloat = "1e39";
    EXPECT_EQ(engine::FromChars(tooBigForFloat.data(), tooBigForFloat.data() + 4, f).ec,
              std::errc::result_out_of_range);
}

TEST(PortabilityTest, ToCharsWritesTheShortestTextThatReadsBack) {
    for (float v : {0.1f, 1.0f / 3, 1e-7f, 123456.78f, -2.5f, 3.4e38f, 8.0f, 0.0f}) {
        SCOPED_TRACE(v);
        char buf[32];
        auto r = engine::ToChars(buf, buf + sizeof buf, v);
        ASSERT_EQ(r.ec, std::errc{});
        float back = 0;
        // The text ends at r.ptr, not at a terminating zero, so that pointer bounds the read.
        auto in = engine::FromChars(buf, r.ptr, back);
        ASSERT_EQ(in.ec, std::errc{});
        EXPECT_EQ(in.ptr, r.ptr);
        // Exact equality is meant here: the text must give back the same float, not one close to
        // it.
        EXPECT_EQ(back, v);
    }
    char buf[32];
    auto r = engine::ToChars(buf, buf + sizeof buf, 0.1f);
    EXPECT_EQ(std::string(buf, r.ptr), "0.1");
    // "123.5" needs five characters and only two are offered.
    r = engine::ToChars(buf, buf + 2, 123.5f);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
}

// sox makes the clips; the packed browser data holds such files in place of WAV files.
TEST(OggLengthTest, TheLengthOfAnOggClipIsThatOfItsWav) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("pp_ogg_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string wav = (dir / "tone.wav").string(), ogg = (dir / "tone.ogg").string();
    // 0.73 s at 22050 Hz is 16096.5 samples, so the clip can't match exactly; the 0.001 s
    // tolerance below spans about 22 samples.
    ASSERT_EQ(std::system(("sox -q -n -r 22050 -c 1 '" + wav + "' synth 0.73 sine 440").c_str()),
              0);
    ASSERT_EQ(std::system(("sox -q '" + wav + "' -C 3 '" + ogg + "'").c_str()), 0);
    float wavLen = 0, oggLen = 0;
    ASSERT_TRUE(engine::Resources::WavLength(wav, wavLen));
    ASSERT_TRUE(engine::Resources::OggLength(ogg, oggLen));
    EXPECT_NEAR(oggLen, wavLen, 0.001);
    EXPECT_NEAR(oggLen, 0.73, 0.001);
    // A WAV is not an Ogg file, and a cut-off Ogg file has no length.
    EXPECT_FALSE(engine::Resources::OggLength(wav, oggLen));
    // 20 bytes is less than the 27-byte fixed part of an Ogg page header, so not even the first
    // page is whole.
    fs::resize_file(ogg, 20);
    EXPECT_FALSE(engine::Resources::OggLength(ogg, oggLen));
    fs::remove_all(dir);
}

}  // namespace
