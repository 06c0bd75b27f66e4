// Tone judging on the app's own clips raised to children's registers with noise added, and on
// drawn contours at the edges of each rule.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/Pitch.h"
#include "engine/Wav.h"
#include "game/core/ToneJudge.h"

namespace fs = std::filesystem;

namespace {

// The clip raised by `semitones` (played faster, as a higher voice).
std::vector<float> Shift(const std::vector<float>& in, float semitones) {
    // Twelve semitones double the frequency, so r is how far the reading position moves per output
    // sample: 12 semitones give 2.0, 7 give about 1.498. The result is played at the unchanged
    // sample rate and has about in.size() / r samples, so it is shorter as well as higher.
    double r = std::pow(2.0, semitones / 12.0);
    std::vector<float> out;
    // The bound keeps in[k + 1] inside the clip. It is written as x + 1 < size, not x < size - 1,
    // because the unsigned size of an empty clip would wrap around when reduced.
    for (double x = 0; x + 1 < static_cast<double>(in.size()); x += r) {
        size_t k = static_cast<size_t>(x);
        double f = x - static_cast<double>(k);
        // Linear interpolation between the two neighbouring samples: x = 2.25 takes 0.75 of in[2]
        // and 0.25 of in[3].
        out.push_back(static_cast<float>(in[k] * (1 - f) + in[k + 1] * f));
    }
    return out;
}

// White noise at `snrDb` below the power of the clip's sounding part.
void AddNoise(std::vector<float>& s, float snrDb, std::mt19937& rng) {
    // Power is measured over whole hops only. A tail shorter than 256 samples is left out of the
    // measure but still receives noise below.
    const size_t hop = 256;
    std::vector<double> powers;
    for (size_t i = 0; i + hop <= s.size(); i += hop) {
        double p = 0;
        for (size_t k = i; k < i + hop; ++k) p += s[k] * s[k];
        powers.push_back(p / hop);
    }
    // A clip shorter than one hop yields no powers, and max_element would then return an end
    // iterator that must not be read.
    double peak = powers.empty() ? 0 : *std::max_element(powers.begin(), powers.end());
    // Averaging the loud hops alone keeps pauses around the syllable from lowering the signal
    // power, which would make the noise weaker than the ratio asked for.
    double sum = 0;
    int n = 0;
    for (double p : powers)
        if (p >= peak * 0.01) {  // within 20 dB of the loudest hop
            sum += p;
            ++n;
        }
    double signal = n ? sum / n : 0;
    // Decibels here are a power ratio, and the deviation is the root of the noise power: 20 dB
    // divides the power by 100, so the noise has a tenth of the signal's RMS amplitude.
    std::normal_distribution<double> noise(0, std::sqrt(signal / std::pow(10.0, snrDb / 10.0)));
    for (float& x : s) x = static_cast<float>(x + noise(rng));
}

// Each call builds its own tracker and feeds it the whole buffer at once, so nothing carries over
// from one judged sound to the next.
ToneVerdict JudgeSamples(const std::vector<float>& s, int rate, int tone) {
    engine::PitchTracker tracker(rate, ToneJudge::kMinHz, ToneJudge::kMaxHz);
    std::vector<engine::PitchFrame> frames;
    tracker.Feed(s, frames);
    return ToneJudge::Judge(frames, tone);
}

// The ids of the finals and whole-read syllables (types 1 to 5) from the letter records.
std::vector<int> FinalIds() {
    std::vector<int> ids;
    for (const auto& e : fs::directory_iterator(fs::path(PP_SOURCE_DIR) / "assets/letterJson")) {
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        // The records are searched as plain text, so the key must be followed by a colon and
        // exactly one space. The offsets 14 and 6 below are the lengths of these search strings
        // and must change with them.
        auto type = text.find("\"letterType\": ");
        auto id = text.find("\"id\": ");
        if (type == std::string::npos || id == std::string::npos) continue;
        int t = std::atoi(text.c_str() + type + 14);
        if (t >= 1 && t <= 5) ids.push_back(std::atoi(text.c_str() + id + 6));
    }
    // Directory order is unspecified. Sorting fixes the order in which clips draw from the shared
    // noise generator, so each clip meets the same noise on every run.
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

// Every final's and whole-read syllable's four tones, raised 4 and 7 semitones, with white noise at
// 20 dB: each judged as its own tone, and judged wrong when another tone is asked.
TEST(ToneJudgeTest, TheAppsOwnClipsInChildrensRegistersAreJudgedByTheirTone) {
    auto ids = FinalIds();
    // Records without the expected keys are skipped silently, so this lower bound catches a list
    // that has shrunk or come back empty, over which the loops below would prove little.
    ASSERT_GE(ids.size(), 20u);
    std::mt19937 rng(7);
    int own = 0, ownTotal = 0, other = 0, otherTotal = 0;
    std::string misses;
    for (int id : ids)
        for (int tone = 1; tone <= 4; ++tone) {
            engine::WavSamples wav;
            std::string error;
            auto file = fs::path(PP_DEFAULT_ASSET_DIR) / "audio" /
                        (std::to_string(id) + "-" + std::to_string(tone) + ".wav");
            ASSERT_TRUE(engine::ReadWav(file, wav, error)) << error;
            for (float shift : {4.0f, 7.0f}) {
                auto s = Shift(wav.mono, shift);
                AddNoise(s, 20.0f, rng);
                // The pitch is tracked once per noisy clip and the same frames are judged for all
                // four tones, so the asked tone is the only thing that differs between the
                // verdicts.
                engine::PitchTracker tracker(wav.sampleRate, ToneJudge::kMinHz, ToneJudge::kMaxHz);
                std::vector<engine::PitchFrame> frames;
                tracker.Feed(s, frames);
                ++ownTotal;
                if (ToneJudge::Judge(frames, tone).matched)
                    ++own;
                else
                    misses += " " + std::to_string(id) + "-" + std::to_string(tone) + "+" +
                              std::to_string(static_cast<int>(shift));
                // Each clip adds one judgement to the own count and three to the other: 20 ids
                // with four tones and two shifts make 160 and 480.
                for (int asked = 1; asked <= 4; ++asked) {
                    if (asked == tone) continue;
                    ++otherTotal;
                    if (!ToneJudge::Judge(frames, asked).matched) ++other;
                }
            }
        }
    RecordProperty("own", own);
    RecordProperty("other", other);
    std::printf("own tone: %d of %d; another tone refused: %d of %d\nmissed:%s\n", own, ownTotal,
                other, otherTotal, misses.c_str());
    // Shares are compared as integers without division. Of 160 own judgements at least 152 must
    // match, and of 480 with another tone at least 432 must be refused.
    EXPECT_GE(own * 100, ownTotal * 95) << "missed:" << misses;
    EXPECT_GE(other * 100, otherTotal * 90);
}

// Drawn contours at the edges of each rule (semitones, in time order).
TEST(ToneJudgeTest, TheRulesReadTheShapeWithTheirMargins) {
    // Dividing by n - 1 puts both ends on the contour, so line(0, 3) really spans 3 semitones; n
    // must be at least 2.
    auto line = [](float from, float to, int n = 30) {
        std::vector<float> v;
        for (int i = 0; i < n; ++i) v.push_back(from + (to - from) * i / (n - 1));
        return v;
    };
    // Two straight pieces meet at the share lowAt, which must lie strictly between 0 and 1 because
    // both divisions depend on it. A low above both ends draws a peak instead. With 30 points no
    // sample falls exactly on 0.5, so dip(0, -2, 0, 0.5f) reaches only about -1.93.
    auto dip = [](float start, float low, float end, float lowAt, int n = 30) {
        std::vector<float> v;
        for (int i = 0; i < n; ++i) {
            float x = static_cast<float>(i) / (n - 1);
            v.push_back(x < lowAt ? start + (low - start) * x / lowAt
                                  : low + (end - low) * (x - lowAt) / (1 - lowAt));
        }
        return v;
    };
    struct Case {
        const char* what;
        std::vector<float> contour;
        int tone;
        bool fits;
    } cases[] = {
        {"level within 3 st", line(0, 2.8f), 1, true},
        {"a 4 st slope is not level", line(0, 4), 1, false},
        {"a 3 st rise", line(0, 3), 2, true},
        {"a 2 st rise is too little", line(0, 2), 2, false},
        {"a rise after a late low is not tone 2", dip(0, -2, 4, 0.5f), 2, false},
        {"a dip in the middle", dip(0, -2, 0, 0.5f), 3, true},
        {"a dip at the start is not tone 3", dip(0, -3, 2, 0.15f), 3, false},
        {"a shallow dip is not tone 3", dip(0, -1, 0, 0.5f), 3, false},
        {"a 5 st fall", line(3, -2), 4, true},
        {"a 3 st fall is too little", line(1.5f, -1.5f), 4, false},
        {"a fall after a late high is not tone 4", dip(0, 4, -3, 0.5f), 4, false},
    };
    // Fits takes the contour directly, so these cases test the shape rules without pitch tracking
    // or noise.
    for (const auto& c : cases) EXPECT_EQ(ToneJudge::Fits(c.contour, c.tone), c.fits) << c.what;
}

// Silence, noise alone and a voice too short are not judged; an initial needs only voice.
TEST(ToneJudgeTest, NoVoiceIsNotJudgedAndAnInitialNeedsOnlyVoice) {
    const int rate = 16000;
    std::vector<float> silence(rate, 0.0f);
    EXPECT_FALSE(JudgeSamples(silence, rate, 1).voiced);

    std::mt19937 rng(3);
    std::normal_distribution<float> n(0, 0.1f);
    std::vector<float> hiss(rate);
    for (float& x : hiss) x = n(rng);
    EXPECT_FALSE(JudgeSamples(hiss, rate, 1).voiced);

    // The held voice is a sine with a weaker second harmonic, between two silences of 0.3 s, which
    // is 4800 samples each at this rate.
    auto tone = [&](float seconds, float hz) {
        std::vector<float> s(static_cast<size_t>(rate * 0.3), 0.0f);
        double phase = 0;
        for (int i = 0; i < seconds * rate; ++i) {
            phase += 2 * M_PI * hz / rate;
            s.push_back(static_cast<float>(0.3 * std::sin(phase) + 0.1 * std::sin(2 * phase)));
        }
        s.resize(s.size() + static_cast<size_t>(rate * 0.3), 0.0f);
        return s;
    };
    // At 300 Hz, 0.06 s holds about 18 periods: clearly periodic, yet too short to count as voice.
    EXPECT_FALSE(JudgeSamples(tone(0.06f, 300), rate, -1).voiced);
    auto held = JudgeSamples(tone(0.5f, 300), rate, -1);
    EXPECT_TRUE(held.voiced);
    EXPECT_TRUE(held.matched);
    EXPECT_EQ(held.heard, 1);
    EXPECT_EQ(held.curve.size(), static_cast<size_t>(ToneJudge::kCurvePoints));
    // The same level sound matches when 0 is asked and fails when 4 is asked, so the refusal comes
    // from the shape of the pitch and not from a lack of voice.
    EXPECT_TRUE(JudgeSamples(tone(0.5f, 300), rate, 0).matched);
    EXPECT_FALSE(JudgeSamples(tone(0.5f, 300), rate, 4).matched);
}
