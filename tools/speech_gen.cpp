// Speaks the speech manifest into audio/{name}.wav, in parallel, and checks that every
// letter (in every tone), every initial's spelling sound and every word of the content has a
// line in it.
//
// Manifest lines: name<TAB>voice<TAB>text[<TAB>options]; '#' comments and blank lines are
// skipped. Options are extra espeak-ng settings from a fixed list (-p pitch, -s speed,
// -a amplitude, -g word gap). The voice "recorded" takes a WAV file (its path relative to the
// manifest's folder) in place of a generated clip.
//
// A spoken clip is built in three steps: espeak-ng names the syllables of the text and their
// tones (-x); each syllable is spoken apart in a level tone; Praat gives every syllable the
// contour, length and loudness of its tone (the shaping file) and joins them. Letter clips and
// one-syllable word clips are then measured by Praat's pitch tracker and must show their tone
// (a word's tone is its "pitch") and be voiced long enough; the voice must set in later after
// an aspirated initial than after its unaspirated partner, er must fall in its third formant,
// and no phrase may break off inside (SoundCheck). A clip is rendered again only when its
// line, the shaping file or the Praat script changed.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/ToolSupport.h"

namespace fs = std::filesystem;

namespace {

// One manifest line that has passed the checks of ParseManifest. The name is unique and the text
// is not empty. For the voice "recorded" the text is a path to a WAV file and options is empty.
// Otherwise options holds flags and their values in turn, ready to be passed as separate
// arguments.
struct Entry {
    int line = 0;
    std::string name;
    std::string voice;
    std::string text;
    std::vector<std::string> options;

    // What the clip depends on; a clip is kept while its key stays the same.
    std::string Key() const {
        // The name and the line number are left out, so moving a line in the manifest renders
        // nothing again. With voice cmn, options -s 120 and text ma1 the key is "cmn", a tab, "-s
        // 120 ", a tab and "ma1". The tabs inside it are why LoadCache has to join several fields
        // back together.
        std::string k = voice + "\t";
        for (const std::string& o : options) k += o + " ";
        return k + "\t" + text;
    }
};

// The first two are passed to espeak-ng as voices. "recorded" is never given to espeak-ng: it
// sends the entry down the branches that read a WAV file instead.
const std::set<std::string> kVoices = {"cmn", "cmn-latn-pinyin", "recorded"};

// Both bounds are inclusive.
struct OptionRange {
    const char* flag;
    long lo, hi;
};
// The message for an unknown option in ParseManifest spells these flags out by hand, so a flag
// added here must be added there too.
constexpr OptionRange kOptions[] = {{"-p", 0, 99}, {"-s", 80, 450}, {"-a", 0, 200}, {"-g", 0, 100}};

// Returns the entries in the order of the file. The first bad line throws, so a caller gets either
// a list checked as a whole or nothing.
std::vector<Entry> ParseManifest(const fs::path& path) {
    std::vector<Entry> entries;
    std::map<std::string, int> seen;
    const std::string file = path.string();
    for (const tools::SourceLine& line : tools::ReadLines(path)) {
        if (tools::IsCommentOrBlank(line.text)) continue;
        auto fail = [&](const std::string& reason) {
            throw tools::SourceError(file, line.number, reason);
        };
        std::vector<std::string> f = tools::SplitTabs(line.text);
        // The count is checked before any field is read, because the code below uses f[0] to f[2]
        // without asking and f[3] only when there are four.
        if (f.size() < 3 || f.size() > 4)
            fail("expected name<TAB>voice<TAB>text[<TAB>options], found " +
                 std::to_string(f.size()) + " tab-separated field(s)");
        Entry e;
        e.line = line.number;
        e.name = std::string(tools::Trim(f[0]));
        e.voice = std::string(tools::Trim(f[1]));
        e.text = std::string(tools::Trim(f[2]));
        if (!tools::IsResourceName(e.name))
            fail("'" + e.name +
                 "' is not a sound name (letters, digits, _ and - in parts "
                 "separated by /)");
        if (!kVoices.count(e.voice))
            fail("unknown voice '" + e.voice + "' (use cmn-latn-pinyin, cmn or recorded)");
        if (e.text.empty()) fail("the text of " + e.name + " is empty");
        // The unsigned type matters: where char is signed, the bytes of a Chinese character would
        // be negative, fall below 0x20 and be refused as control characters.
        for (unsigned char c : e.text)
            if (c < 0x20) fail("the text of " + e.name + " holds a control character");
        if (e.voice == "recorded") {
            // The name is judged without its ending: "rec/a.wav" is tested as "rec/a". The size
            // must exceed 4, so a bare ".wav" is refused and the substring below is never empty.
            const std::string& t = e.text;
            bool wav = t.size() > 4 && t.compare(t.size() - 4, 4, ".wav") == 0;
            if (!wav || !tools::IsResourceName(std::string_view(t).substr(0, t.size() - 4)))
                fail(
                    "a recorded clip is a .wav file under the manifest's folder (letters, "
                    "digits, _ and - in parts separated by /), not '" +
                    t + "'");
            if (!fs::is_regular_file(path.parent_path() / t))
                fail("no recorded clip " + (path.parent_path() / t).string());
            if (f.size() == 4) fail("a recorded clip takes no espeak-ng options");
        }
        if (f.size() == 4) {
            std::vector<std::string> o = tools::SplitWhitespace(f[3]);
            // Options are read in pairs of flag and value. For "-p 40 -s" the second round has i =
            // 2 and i + 1 = 3, which is past the end, so the missing value is reported before
            // anything is read there.
            for (size_t i = 0; i < o.size(); i += 2) {
                const OptionRange* opt = nullptr;
                for (const OptionRange& r : kOptions)
                    if (o[i] == r.flag) opt = &r;
                if (!opt) fail("option '" + o[i] + "' is not one of -p -s -a -g");
                long v = 0;
                if (i + 1 >= o.size() || !tools::ParseInt(o[i + 1], v) || v < opt->lo ||
                    v > opt->hi)
                    fail("option " + o[i] + " needs a number from " + std::to_string(opt->lo) +
                         " to " + std::to_string(opt->hi));
                e.options.push_back(o[i]);
                e.options.push_back(o[i + 1]);
            }
        }
        // emplace leaves an existing name alone, so on a duplicate the iterator still points to
        // the line where the name came first, which the message quotes.
        auto [it, fresh] = seen.emplace(e.name, line.number);
        if (!fresh)
            fail("duplicate name " + e.name + " (first on line " + std::to_string(it->second) +
                 ")");
        entries.push_back(std::move(e));
    }
    return entries;
}

// Lists the .json files directly inside the folder, without its subfolders. The order of a
// directory iterator is unspecified; sorting makes the same content fault the one reported first
// on every run.
std::vector<fs::path> JsonFiles(const fs::path& dir) {
    if (!fs::is_directory(dir)) throw tools::ToolError("no content folder " + dir.string());
    std::vector<fs::path> files;
    for (const auto& de : fs::directory_iterator(dir))
        if (de.is_regular_file() && de.path().extension() == ".json") files.push_back(de.path());
    std::sort(files.begin(), files.end());
    return files;
}

nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw tools::ToolError("cannot read " + file.string());
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::exception& e) {
        throw tools::SourceError(file.string(), 1, std::string("not valid JSON: ") + e.what());
    }
}

// Every sound name the content asks for must be spoken by the manifest.
// What the tone check needs to know of the content.
struct Content {
    // Holds -1 for a letter without an integer letterType. Type 0 marks an initial, which needs a
    // spelling clip and is judged differently in the tone check of Run.
    std::map<long, int> letterTypes;          // by letter id
    std::map<long, std::string> letterNames;  // by letter id
    std::map<std::string, int> wordTones;     // by the word's sound name
    std::map<std::string, long> wordFirst;    // the word's first letter, by its sound name
};

// Throws at the first sound the content needs and the manifest lacks. An empty folder path skips
// that half and leaves its maps empty; without the words folder, for instance, no clip counts as a
// word clip later on.
Content CheckContent(const std::vector<Entry>& entries, const fs::path& manifest,
                     const fs::path& letters, const fs::path& words) {
    Content content;
    std::map<long, int>& types = content.letterTypes;
    std::set<std::string> names;
    for (const Entry& e : entries) names.insert(e.name);
    auto require = [&](const fs::path& file, const std::string& name) {
        if (!names.count(name))
            throw tools::SourceError(file.string(), 1,
                                     "sound " + name + " has no line in " + manifest.string());
    };
    if (!letters.empty()) {
        for (const fs::path& file : JsonFiles(letters)) {
            nlohmann::json j = ReadJson(file);
            if (!j.is_object() || !j.contains("id") || !j["id"].is_number_integer())
                throw tools::SourceError(file.string(), 1, "a letter needs an integer \"id\"");
            long id = j["id"].get<long>();
            // The type is optional in a letter's file, unlike the id, so a missing one is stored
            // as -1 and not treated as an error.
            types[id] = j.contains("letterType") && j["letterType"].is_number_integer()
                            ? j["letterType"].get<int>()
                            : -1;
            if (j.contains("letter") && j["letter"].is_string())
                content.letterNames[id] = j["letter"].get<std::string>();
            // Each letter needs five clips, the neutral tone 0 among them: letter 7 asks for 7-0,
            // 7-1, 7-2, 7-3 and 7-4. LetterClip takes names of this form apart again.
            for (int tone = 0; tone <= 4; ++tone)
                require(file, std::to_string(id) + "-" + std::to_string(tone));
            // A spelled word reads an initial by its short, light spelling sound.
            if (j.contains("letterType") && j["letterType"] == 0)
                require(file, "spell/" + std::to_string(id));
        }
    }
    if (!words.empty()) {
        for (const fs::path& file : JsonFiles(words)) {
            nlohmann::json j = ReadJson(file);
            if (!j.is_object() || !j.contains("audio") || !j["audio"].is_string())
                throw tools::SourceError(file.string(), 1, "a word needs a string \"audio\"");
            require(file, j["audio"].get<std::string>());
            // The number is stored as it stands. Run's toneToShow takes only 1 to 4 as a tone to
            // check.
            if (j.contains("pitch") && j["pitch"].is_number_integer())
                content.wordTones[j["audio"].get<std::string>()] = j["pitch"].get<int>();
            // Letter ids stand as strings in a word's "letter" list. A word whose first one is
            // missing or not a number gets no entry and so takes no part in the comparison of
            // voice onsets.
            long first = 0;
            if (j.contains("letter") && j["letter"].is_array() && !j["letter"].empty() &&
                j["letter"][0].is_string() &&
                tools::ParseInt(j["letter"][0].get<std::string>(), first))
                content.wordFirst[j["audio"].get<std::string>()] = first;
        }
    }
    return content;
}

// Syllables a text should be spoken as: one per Chinese character, one per tone number of
// its pinyin.
int ExpectedSyllables(const std::string& text) {
    // Counts a run of digits once, so "ni3 hao3" gives 2 and "[[m'A214]]" gives 1. Each Chinese
    // character adds one as well.
    int n = 0;
    bool inDigits = false;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool digit = c >= '0' && c <= '9';
        if (digit && !inDigits) ++n;
        inDigits = digit;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The first byte of a UTF-8 sequence gives its length. Only three-byte sequences are
        // decoded, since both ranges tested below lie there: E5 A6 88 becomes 0x5000 + 0x980 +
        // 0x08 = 0x5988, which counts as a syllable.
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        char32_t cp = 0;
        // The bound check keeps a sequence cut off at the end of the text from being read past it;
        // cp then stays 0 and nothing is counted.
        if (len == 3 && i + 2 < text.size())
            cp = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
        if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF)) ++n;
        i += len;
    }
    return n;
}

// espeak-ng prints the phonemes it spoke; every Mandarin syllable carries one tone contour
// (a run of digits). A "(en)" switch, or a count of contours other than the text's
// syllables, means the text was read as English, spelled letter by letter (as "v3" is) or
// with a syllable doubled (as some dictionary words are).
std::string MandarinProblem(const std::string& text, const std::string& phonemes) {
    // Only the first 160 bytes are shown, with line breaks turned into spaces, so that the problem
    // stays on one line of the report.
    std::string shown(tools::Trim(phonemes.substr(0, 160)));
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    if (phonemes.find("(en)") != std::string::npos)
        return "is read as English (phonemes: " + shown + ")";
    // Runs of digits are counted just as ExpectedSyllables counts them in the text, so the two
    // numbers can be compared directly. A tone written 214 is one contour, not three.
    int spoken = 0;
    bool inDigits = false;
    for (char c : phonemes) {
        bool digit = c >= '0' && c <= '9';
        if (digit && !inDigits) ++spoken;
        inDigits = digit;
    }
    int expected = ExpectedSyllables(text);
    if (spoken != expected)
        return "is read as " + std::to_string(spoken) + " syllable(s), not " +
               std::to_string(expected) + " (phonemes: " + shown + ")";
    return {};
}

// ---------------------------------------------------------------------------------------------
// The shaping file

struct ToneShape {
    // A factor on the length of the syllable, not seconds. Speaker::Job multiplies it further for
    // syllables inside a phrase and for clips of a single syllable.
    double length = 1;
    double gainDb = 0;
    // Times rise strictly. A named tone has at least two points; the neutral shape keeps this
    // empty, and Speaker::Job fills in a flat line that depends on the syllable before.
    std::vector<std::pair<double, double>> contour;  // (time 0..1, Chao level 1..5)
};

struct Pad {
    double lead = 0, tail = 0;
};

// The settings read by ParseShaping. The variant, the range, the neutral tone with its "-" level,
// the four full tones and every check must be in the file; the rest fall back to the values given
// here. Speaker keeps a reference to this object, so it must outlive the Speaker.
struct Shaping {
    std::string variant;
    // The -p value for syllables of shaped clips. It comes before the entry's own options on the
    // command line, and it is part of the name of every cached syllable.
    long pitch = 50;
    double lowHz = 0, highHz = 0;
    std::map<std::string, ToneShape> tones;  // by espeak-ng's Chao digits
    ToneShape neutral;
    // The key "-" is the level at the start of a phrase, and also the fallback after digits that
    // have no entry here, which is why ParseShaping insists on it.
    std::map<std::string, double> neutralAfter;  // level after the tone of these digits
    // Length factor for every syllable of a phrase but the last.
    double inner = 1;
    // A clip of one syllable in a full tone: its voiced part's length factor and the least
    // seconds it lasts (in tone 3 and in the other tones).
    double single = 1, singleHold = 0, singleHold3 = 0;
    // Seconds. The gap between syllables may be slightly negative, down to -0.05; the pause
    // between phrases may not.
    double syllableGap = 0, pauseGap = 0;
    // Where syllables of a phrase meet: the sound kept beyond their loud part, and how far
    // below its loudest the end of a syllable followed by another may lie.
    double join = 0.02, joinTailDb = 35;
    // Length of the consonant before the voice, by the phonemes a syllable begins with.
    std::map<std::string, double> onsets;
    // With the frequency at 0 RhoticFrom finds no r-colour anywhere, so no rhotic or formant lines
    // are sent to Praat. The other two are fractions of the voiced part at which the colour
    // begins.
    double rhoticHz = 0, rhoticAlone = 0, rhoticAfter = 0;
    std::vector<std::pair<long, long>> pairs;  // unaspirated and aspirated initial, by id
    std::map<std::string, Pad> pads;           // by name prefix, "*" for any
    std::vector<std::string> plain;
    // The units differ by name: level, rise and fall are semitones, high is a Chao level, middle
    // is a fraction of the voiced part, f3 is in Hz, and voicing, voicing3, onset and gap are
    // seconds.
    std::map<std::string, double> checks;
    // Kept raw, comments included, so even an edited comment in the shaping file changes the key
    // and renders every shaped clip again.
    std::string text;  // the whole file, part of every shaped clip's key

    // Matches by the beginning of the name. A plain clip skips Praat altogether and is spoken by
    // espeak-ng in one go, and its cache key leaves the shaping file out.
    bool IsPlain(const std::string& name) const {
        for (const std::string& p : plain)
            if (name.compare(0, p.size(), p) == 0) return true;
        return false;
    }
    // The longest matching prefix wins, whatever the order in the file: with "*", "spell/" and
    // "spell/1" set, "spell/12" takes the pad of "spell/1". "*" is only the starting value, and
    // without it a name that matches nothing gets no padding.
    Pad PadOf(const std::string& name) const {
        size_t best = 0;
        Pad pad = pads.count("*") ? pads.at("*") : Pad{};
        for (const auto& [prefix, p] : pads)
            if (prefix != "*" && prefix.size() > best &&
                name.compare(0, prefix.size(), prefix) == 0) {
                best = prefix.size();
                pad = p;
            }
        return pad;
    }
    // Semitones re 100 Hz of a Chao level.
    double LevelSt(double level) const {
        // Levels are spaced evenly in semitones, not in Hz. For a range of 100 to 200 Hz, level 1
        // is 0, level 3 is 6 and level 5 is 12. Both ends must be above zero; the limits in
        // ParseShaping see to that.
        double low = 12 * std::log2(lowHz / 100);
        return low + (level - 1) / 4 * 12 * std::log2(highHz / lowHz);
    }
};

// This list is both what a check line may name and what the file must contain, so a name added
// here makes every existing shaping file incomplete until it sets it.
constexpr const char* kCheckNames[] = {"level",   "high",     "rise",  "fall", "middle",
                                       "voicing", "voicing3", "onset", "f3",   "gap"};

std::string CheckNames() {
    std::string names;
    for (const char* c : kCheckNames) names += std::string(names.empty() ? "" : "|") + c;
    return names;
}

// The test for empty is needed because all_of is true for an empty range.
bool IsDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Settings may come in any order. Where a key is repeated the later line replaces the earlier one,
// except for pair and plain, which add to their lists. Bad lines throw at once; what is missing
// can only be known after the last line.
Shaping ParseShaping(const fs::path& path) {
    Shaping sh;
    const std::string file = path.string();
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw tools::ToolError("cannot read " + file);
        std::stringstream ss;
        ss << in.rdbuf();
        sh.text = ss.str();
    }
    // The neutral shape has usable default values, so looking at it afterwards could not tell
    // whether the file set it; this flag does.
    bool haveNeutral = false;
    for (const tools::SourceLine& line : tools::ReadLines(path)) {
        if (tools::IsCommentOrBlank(line.text)) continue;
        auto fail = [&](const std::string& reason) {
            throw tools::SourceError(file, line.number, reason);
        };
        std::vector<std::string> f;
        for (const std::string& field : tools::SplitTabs(line.text))
            f.emplace_back(tools::Trim(field));
        // Demands the exact number of fields. Each branch calls it first, because the code after
        // it indexes into f without further checks.
        auto need = [&](size_t n, const std::string& form) {
            if (f.size() != n) fail("expected " + form);
        };
        // fail throws, so a value that is returned has been read in full and accepted against its
        // limits.
        auto number = [&](size_t i, double lo, double hi) {
            double v = 0;
            if (!tools::ParseDouble(f[i], v) || v < lo || v > hi)
                fail("'" + f[i] + "' is not a number from " + std::to_string(lo) + " to " +
                     std::to_string(hi));
            return v;
        };
        // Reads three fields from position at: length factor, gain and contour points. "0:3 0.5:1
        // 1:4" becomes the points (0, 3), (0.5, 1) and (1, 4).
        auto shape = [&](size_t at) {
            ToneShape t;
            t.length = number(at, 0.2, 3);
            t.gainDb = number(at + 1, -30, 10);
            // Starts below 0 so that a first point at time 0 is accepted; after that an equal or
            // smaller time is refused.
            double lastTime = -1;
            for (const std::string& point : tools::SplitWhitespace(f[at + 2])) {
                size_t colon = point.find(':');
                double time = 0, level = 0;
                if (colon == std::string::npos ||
                    !tools::ParseDouble(point.substr(0, colon), time) ||
                    !tools::ParseDouble(point.substr(colon + 1), level) || time < 0 || time > 1 ||
                    level < 0.5 || level > 5.5 || time <= lastTime)
                    fail("contour point '" + point +
                         "' is not TIME:LEVEL (time 0 to 1 rising, level 0.5 to 5.5)");
                lastTime = time;
                t.contour.emplace_back(time, level);
            }
            return t;
        };
        const std::string& key = f[0];
        if (key == "variant") {
            need(2, "variant<TAB>NAME");
            // The variant is appended to the voice after a "+" (Speaker::Voice), so it must be a
            // plain name without a folder part.
            if (!tools::IsResourceName(f[1]) || f[1].find('/') != std::string::npos)
                fail("'" + f[1] + "' is not an espeak-ng variant name");
            sh.variant = f[1];
        } else if (key == "pitch") {
            need(2, "pitch<TAB>0-99");
            sh.pitch = static_cast<long>(number(1, 0, 99));
        } else if (key == "range") {
            need(3, "range<TAB>LOW_HZ<TAB>HIGH_HZ");
            sh.lowHz = number(1, 50, 800);
            sh.highHz = number(2, 50, 1000);
            // The high end must be more than a fifth above the low end: with 100 Hz below, 120 is
            // refused and 121 accepted. LevelSt divides the interval between them into four equal
            // steps.
            if (sh.highHz <= sh.lowHz * 1.2) fail("the range needs its high end above its low end");
        } else if (key == "tone") {
            need(5, "tone<TAB>DIGITS<TAB>LENGTH<TAB>GAIN_DB<TAB>TIME:LEVEL ...");
            if (!IsDigits(f[1])) fail("'" + f[1] + "' is not Chao digits");
            sh.tones[f[1]] = shape(2);
            if (sh.tones[f[1]].contour.size() < 2) fail("a tone needs two contour points or more");
        } else if (key == "neutral") {
            need(3, "neutral<TAB>LENGTH<TAB>GAIN_DB");
            sh.neutral.length = number(1, 0.2, 3);
            sh.neutral.gainDb = number(2, -30, 10);
            haveNeutral = true;
        } else if (key == "after") {
            need(3, "after<TAB>DIGITS or -<TAB>LEVEL");
            if (f[1] != "-" && !IsDigits(f[1])) fail("'" + f[1] + "' is not Chao digits or -");
            sh.neutralAfter[f[1]] = number(2, 0.5, 5.5);
        } else if (key == "inner") {
            need(2, "inner<TAB>LENGTH");
            sh.inner = number(1, 0.3, 2);
        } else if (key == "single") {
            need(4, "single<TAB>LENGTH<TAB>LEAST_SECONDS<TAB>LEAST_SECONDS_IN_TONE_3");
            sh.single = number(1, 0.3, 4);
            sh.singleHold = number(2, 0, 2);
            sh.singleHold3 = number(3, 0, 2);
        } else if (key == "join") {
            need(3, "join<TAB>SECONDS<TAB>TAIL_DB");
            sh.join = number(1, 0, 0.1);
            sh.joinTailDb = number(2, 10, 60);
        } else if (key == "onset") {
            need(3, "onset<TAB>PHONEMES<TAB>SECONDS");
            // OnsetOf compares this with phonemes whose stress marks have been removed, so a
            // prefix holding an apostrophe could never match. Digits would belong to the tone, and
            // espeak-ng output is split at spaces.
            if (f[1].empty() || f[1].find_first_of("0123456789' ") != std::string::npos)
                fail("'" + f[1] + "' is not the phonemes a syllable begins with");
            sh.onsets[f[1]] = number(2, 0.01, 0.4);
        } else if (key == "rhotic") {
            need(4, "rhotic<TAB>F3_HZ<TAB>FROM_ALONE<TAB>FROM_AFTER_A_VOWEL");
            sh.rhoticHz = number(1, 1000, 3500);
            sh.rhoticAlone = number(2, 0, 0.9);
            sh.rhoticAfter = number(3, 0, 0.9);
        } else if (key == "pair") {
            need(3, "pair<TAB>UNASPIRATED_ID<TAB>ASPIRATED_ID");
            sh.pairs.emplace_back(static_cast<long>(number(1, 1, 999)),
                                  static_cast<long>(number(2, 1, 999)));
        } else if (key == "gap") {
            need(3, "gap<TAB>syllable or pause<TAB>SECONDS");
            if (f[1] == "syllable")
                sh.syllableGap = number(2, -0.05, 2);
            else if (f[1] == "pause")
                sh.pauseGap = number(2, 0, 2);
            else
                fail("a gap is syllable or pause, not '" + f[1] + "'");
        } else if (key == "pad") {
            need(4, "pad<TAB>PREFIX<TAB>LEAD<TAB>TAIL");
            sh.pads[f[1]] = Pad{number(2, 0, 2), number(3, 0, 2)};
        } else if (key == "plain") {
            need(2, "plain<TAB>NAME_PREFIX");
            sh.plain.push_back(f[1]);
        } else if (key == "check") {
            need(3, "check<TAB>" + CheckNames() + "<TAB>NUMBER");
            static const std::set<std::string> kChecks(std::begin(kCheckNames),
                                                       std::end(kCheckNames));
            if (!kChecks.count(f[1])) fail("unknown check '" + f[1] + "'");
            // The third formant is a frequency in Hz and needs its own limits; the other checks
            // are semitones, levels, fractions or seconds and fit within 0 to 24.
            sh.checks[f[1]] = f[1] == "f3" ? number(2, 500, 4000) : number(2, 0, 24);
        } else {
            fail("unknown setting '" + key + "'");
        }
    }
    auto missing = [&](const std::string& what) {
        throw tools::SourceError(file, 1, "the shaping file sets no " + what);
    };
    if (sh.variant.empty()) missing("variant");
    if (sh.lowHz <= 0) missing("range");
    if (!haveNeutral) missing("neutral");
    if (!sh.neutralAfter.count("-")) missing("neutral level after - (a first syllable)");
    // These four are the tones ToneNumber can name and the plot draws. A file may define further
    // digit runs; Speaker::Job shapes any tone it finds in the map and treats the others as
    // neutral.
    for (const char* t : {"55", "35", "214", "51"})
        if (!sh.tones.count(t)) missing(std::string("tone ") + t);
    for (const char* c : kCheckNames)
        if (!sh.checks.count(c)) missing(std::string("check ") + c);
    return sh;
}

// ---------------------------------------------------------------------------------------------
// Syllables

uint64_t Fnv(std::string_view text, uint64_t h = 1469598103934665603ull) {
    // The same text gives the same value in every run, which std::hash does not promise. That
    // matters because the values end up on disk, in file names and cache keys; changing a constant
    // here makes all of them new. Passing an earlier result as h chains several texts into one
    // value.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Hex(uint64_t v) {
    // Sixteen digits and the closing zero. The leading zeros are kept, so all names made from a
    // hash have the same length.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw tools::ToolError("cannot read " + file.string());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The text split at its punctuation into phrases (the words inside [[ ]] are phonemes and
// never split).
std::vector<std::string> Phrases(const std::string& text) {
    // Both the full-width and the ASCII marks end a phrase, and the mark itself is dropped:
    // "你好，妈妈。" becomes "你好" and "妈妈". Each phrase is sent to espeak-ng on its own, and
    // Speaker::Job puts a pause between them.
    static const std::set<std::string> kStops = {"，", "。", "！", "？", "、", "；", "：",
                                                 ",",  ".",  "!",  "?",  ";",  ":"};
    std::vector<std::string> out;
    std::string cur;
    bool inPhonemes = false;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The text is walked by whole UTF-8 characters, since the full-width marks are three bytes
        // long and must be looked up as one piece.
        size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        std::string ch = text.substr(i, len);
        i += len;
        // i has already moved on, so i - len is where the current character begins. Inside the
        // brackets a comma is a stress mark, and splitting there would tear a syllable apart. The
        // brackets themselves stay in the phrase, as espeak-ng needs them to recognise phonemes.
        if (text.compare(i - len, 2, "[[") == 0) inPhonemes = true;
        if (text.compare(i - len, 2, "]]") == 0) inPhonemes = false;
        if (!inPhonemes && kStops.count(ch)) {
            if (!tools::Trim(cur).empty()) out.emplace_back(tools::Trim(cur));
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // The last phrase often has no mark after it. Empty pieces, such as those between two marks in
    // a row, are dropped here and above.
    if (!tools::Trim(cur).empty()) out.emplace_back(tools::Trim(cur));
    return out;
}

// One syllable as espeak-ng wrote it: its phonemes with the tone replaced by a level tone
// (what is spoken), and its own tone digits (what it is shaped to).
struct Syllable {
    std::string phonemes;
    std::string tone;
};

// The syllables of espeak-ng's -x output: one tone digit run each.
std::vector<Syllable> SyllablesOf(const std::string& phonemes, std::string& problem) {
    std::vector<Syllable> out;
    for (std::string token : tools::SplitWhitespace(phonemes)) {
        while (!token.empty() && (token.back() == '|' || token.back() == '_')) token.pop_back();
        size_t first = token.find_first_of("0123456789");
        // A token without digits carries no tone and is no syllable of its own.
        if (first == std::string::npos) continue;
        size_t end = token.find_first_not_of("0123456789", first);
        if (end == std::string::npos) end = token.size();
        // A second run of digits in one token means two syllables written together. Nothing shows
        // where the first ends, so the whole text is refused through problem and no part of the
        // list is returned.
        if (token.find_first_of("0123456789", end) != std::string::npos) {
            problem = "holds syllables espeak-ng wrote as one ('" + token + "')";
            return {};
        }
        Syllable s;
        s.tone = token.substr(first, end - first);
        // "m'A214" is stored with the phonemes "m'A55" and the tone "214". The spoken sound is
        // thus level, and Praat alone supplies the contour. It also means that ma in all four
        // tones needs only one spoken syllable.
        s.phonemes = token.substr(0, first) + "55" + token.substr(end);
        out.push_back(std::move(s));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The tone check

struct Figures {
    double clip = 0;         // seconds of the whole clip
    double voiced = 0;       // seconds of the loud part of the longest voiced stretch
    // Either empty or exactly 21 long. ToneProblem indexes up to point 18 without checking the
    // size, so callers test ok() first.
    std::vector<double> st;  // 21 points over it, semitones re 100 Hz; NaN where unvoiced
    // NaN where not measured:
    double voicing = std::nan("");  // seconds of the longest voiced stretch
    double onset = std::nan("");    // seconds from the first sound to the voice
    double f3Start = std::nan(""), f3End = std::nan("");  // Hz, third formant
    double gap = std::nan("");  // longest silence inside a phrase, seconds
    bool ok() const { return !st.empty(); }
    // This form is what the cache stores and what Run hands to the checks, for fresh and kept
    // clips alike. Both are therefore judged on the same rounded numbers: seconds to three
    // decimals, semitones to one. Parse must be able to read whatever is written here.
    std::string Text() const {
        std::ostringstream o;
        o.setf(std::ios::fixed);
        o.precision(3);
        if (ok())
            o << clip << " " << voiced;
        else
            o << "-";
        o.precision(1);
        for (double v : st) {
            o << " ";
            if (std::isnan(v))
                o << "u";
            else
                o << v;
        }
        // A figure that was not measured is left out rather than written, and Parse then leaves it
        // at NaN.
        auto extra = [&](const char* key, double v, int precision) {
            if (std::isnan(v)) return;
            o.precision(precision);
            o << " " << key << "=" << v;
        };
        extra("voicing", voicing, 3);
        extra("onset", onset, 3);
        extra("f3a", f3Start, 0);
        extra("f3b", f3End, 0);
        extra("gap", gap, 3);
        return o.str();
    }
    // The text of Text(); a clip measured only for its gaps has no pitch points ("-").
    static Figures Parse(const std::string& text) {
        Figures f;
        std::vector<std::string> w = tools::SplitWhitespace(text);
        size_t i = 0;
        if (!w.empty() && w[0] == "-") {
            i = 1;
        } else {
            // 23 words are the clip length, the voiced length and the 21 points. With fewer the
            // whole result is empty, so a damaged cache line never yields half a contour.
            if (w.size() < 23 || !tools::ParseDouble(w[0], f.clip) ||
                !tools::ParseDouble(w[1], f.voiced))
                return {};
            for (i = 2; i < 23; ++i) {
                double v = 0;
                // "u" marks an unvoiced point. A word that is no number is treated the same way,
                // which keeps every later point at its right index.
                f.st.push_back(w[i] == "u" || !tools::ParseDouble(w[i], v) ? std::nan("") : v);
            }
        }
        // The key=value figures may come in any order, and an unknown key is passed over.
        for (; i < w.size(); ++i) {
            size_t eq = w[i].find('=');
            double v = 0;
            if (eq == std::string::npos || !tools::ParseDouble(w[i].substr(eq + 1), v)) continue;
            std::string key = w[i].substr(0, eq);
            if (key == "voicing") f.voicing = v;
            if (key == "onset") f.onset = v;
            if (key == "f3a") f.f3Start = v;
            if (key == "f3b") f.f3End = v;
            if (key == "gap") f.gap = v;
        }
        return f;
    }
};

// Parses Praat's "measure V D", "st ...", "voicing V", "onset V", "f3 A B" and "gap V" lines.
Figures ParseMeasure(const std::string& out) {
    // The lines may come in any order. Figures after the contour are gathered apart, because Parse
    // gives an empty result for a clip without pitch points, and such a clip still has its gap to
    // report.
    std::istringstream in(out);
    std::string line, voiced, clip, st;
    Figures extra;
    auto value = [](const std::string& word, double& into) {
        double v = 0;
        if (tools::ParseDouble(word, v)) into = v;
    };
    while (std::getline(in, line)) {
        std::vector<std::string> w = tools::SplitWhitespace(line);
        if (w.empty()) continue;
        if (w[0] == "measure" && w.size() >= 3) {
            voiced = w[1];
            clip = w[2];
        } else if (w[0] == "st") {
            st = line.substr(3);
        } else if (w[0] == "voicing" && w.size() >= 2) {
            value(w[1], extra.voicing);
        } else if (w[0] == "onset" && w.size() >= 2) {
            value(w[1], extra.onset);
        } else if (w[0] == "f3" && w.size() >= 3) {
            value(w[1], extra.f3Start);
            value(w[2], extra.f3End);
        } else if (w[0] == "gap" && w.size() >= 2) {
            value(w[1], extra.gap);
        }
    }
    // Praat prints the voiced length before the clip length, while the form Parse reads has them
    // the other way round, hence the swapped order here.
    Figures f = clip.empty() ? Figures{} : Figures::Parse(clip + " " + voiced + " " + st);
    f.voicing = extra.voicing;
    f.onset = extra.onset;
    f.f3Start = extra.f3Start;
    f.f3End = extra.f3End;
    f.gap = extra.gap;
    return f;
}

// Whether figures show tone `tone`; otherwise what they show instead. Points 2..18 of 0..20
// (10 % to 90 % of the voiced part) are judged, the edges being where the tracker wavers.
std::string ToneProblem(int tone, const Figures& f, const Shaping& sh) {
    // Needs figures for which ok() holds. Unvoiced points are skipped but the others keep their
    // index, so the halves tested below still refer to places in time.
    std::vector<std::pair<int, double>> pts;
    for (int i = 2; i <= 18; ++i)
        if (!std::isnan(f.st[static_cast<size_t>(i)]))
            pts.emplace_back(i, f.st[static_cast<size_t>(i)]);
    // At least 8 of the 17 judged points must be voiced.
    if (pts.size() < 8) return "has too little voicing to measure";
    auto fmt = [](double v) {
        std::ostringstream o;
        o.setf(std::ios::fixed);
        o.precision(1);
        o << v;
        return o.str();
    };
    // Works on point indices, 0 to 10 being the first half. If no voiced point lies in the span
    // this returns 1e9, and maxIn returns -1e9; the rise or fall computed from that is hugely
    // negative, so the clip fails instead of slipping through.
    auto minIn = [&](int lo, int hi) {
        double m = 1e9;
        for (auto [i, v] : pts)
            if (i >= lo && i <= hi) m = std::min(m, v);
        return m;
    };
    auto maxIn = [&](int lo, int hi) {
        double m = -1e9;
        for (auto [i, v] : pts)
            if (i >= lo && i <= hi) m = std::max(m, v);
        return m;
    };
    // The last voiced point up to 90 %, not the very end of the sound.
    double end = pts.back().second;
    if (tone == 1) {
        // Tone 1 must be both flat and high. The spread is in semitones, but the "high" check is a
        // Chao level: in a range of 100 to 200 Hz a value of 4 asks for a mean of at least 9
        // semitones re 100 Hz.
        double spread = maxIn(0, 20) - minIn(0, 20);
        double mean = 0;
        for (auto [i, v] : pts) mean += v;
        mean /= static_cast<double>(pts.size());
        if (spread > sh.checks.at("level"))
            return "tone 1 moves " + fmt(spread) + " semitones (at most " +
                   fmt(sh.checks.at("level")) + ")";
        if (mean < sh.LevelSt(sh.checks.at("high")))
            return "tone 1 lies at " + fmt(mean) + " semitones re 100 Hz, below level " +
                   fmt(sh.checks.at("high")) + " (" + fmt(sh.LevelSt(sh.checks.at("high"))) + ")";
    } else if (tone == 2) {
        // Measured from the lowest point of the first half, so a small dip at the start does not
        // count against the tone. A low of 2.0 and an end of 7.5 make a rise of 5.5.
        double rise = end - minIn(0, 10);
        if (rise < sh.checks.at("rise"))
            return "tone 2 rises " + fmt(rise) + " semitones (at least " +
                   fmt(sh.checks.at("rise")) + ")";
    } else if (tone == 4) {
        // The mirror of tone 2: from the highest point of the first half down to the end, so a
        // short climb at the start is allowed.
        double fall = maxIn(0, 10) - end;
        if (fall < sh.checks.at("fall"))
            return "tone 4 falls " + fmt(fall) + " semitones (at least " +
                   fmt(sh.checks.at("fall")) + ")";
    } else if (tone == 3) {
        // Only the place of the lowest point is judged, not its depth. At index 7 it lies at 0.35
        // of the voiced part, which passes with a middle of 0.2, as that accepts 0.2 to 0.8.
        auto lowest = *std::min_element(pts.begin(), pts.end(),
                                        [](auto a, auto b) { return a.second < b.second; });
        double at = lowest.first / 20.0;
        double middle = sh.checks.at("middle");
        if (at < middle || at > 1 - middle)
            return "tone 3 is lowest at " + fmt(at * 100) +
                   " % of its voiced part, not in its middle";
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Clips

constexpr const char* kCacheHeader = "# speech_gen clips v4";

// The key is compared as a whole string with the one Run builds. The figures are in the form of
// Figures::Text with the spoken tone in front, or empty for a plain clip.
struct Cached {
    std::string key;
    std::string figures;
};

// A file that is absent or starts with another header gives an empty cache, so all clips are
// rendered again. Changing kCacheHeader is thus the way to discard old entries when the form of
// the lines or the figures changes.
std::map<std::string, Cached> LoadCache(const fs::path& file) {
    std::map<std::string, Cached> cache;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != kCacheHeader) return cache;
    while (std::getline(in, line)) {
        std::vector<std::string> f = tools::SplitTabs(line);
        if (f.size() < 2) continue;
        Cached c;
        // The name is the first field and the figures are the last; everything between is the key,
        // which contains tabs itself and is put back together with them.
        c.figures = f.back();
        f.pop_back();
        std::string key;
        for (size_t i = 1; i < f.size(); ++i) key += (i > 1 ? "\t" : "") + f[i];
        c.key = key;
        cache[f[0]] = c;
    }
    return cache;
}

// Runs fn(i) for i in [0, n) on up to `jobs` threads.
template <typename Fn>
void ParallelFor(size_t n, unsigned jobs, Fn fn) {
    // Each thread takes the next free index, so every i is handled exactly once and long items do
    // not hold up the rest. The call returns when all are done. fn must catch its own exceptions:
    // one that left a thread would end the program.
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    // Never more threads than items; for n = 0 none is started.
    for (unsigned k = 0; k < std::min<size_t>(jobs, n); ++k)
        pool.emplace_back([&] {
            for (size_t i; (i = next.fetch_add(1)) < n;) fn(i);
        });
    for (std::thread& t : pool) t.join();
}

std::string Chomp(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// A letter clip's name "{id}-{tone}": its id and tone, or -1.
std::pair<long, int> LetterClip(const std::string& name) {
    // "12-3" gives {12, 3}. A name without a dash, such as "spell/12", or with a tone outside 0 to
    // 4 gives {-1, -1}, so callers test the id for being 0 or more.
    size_t dash = name.find('-');
    long id = 0, tone = 0;
    if (dash == std::string::npos || !tools::ParseInt(name.substr(0, dash), id) ||
        !tools::ParseInt(name.substr(dash + 1), tone) || tone < 0 || tone > 4)
        return {-1, -1};
    return {id, static_cast<int>(tone)};
}

// One clip to be rendered, passed through the numbered steps of Run. Once problem is set, later
// steps leave the clip alone and it is reported at the end. entry points into the vector of
// entries in Run, which must not change while these exist.
struct Work {
    const Entry* entry = nullptr;
    fs::path wav;
    bool plain = false;
    // Stays empty for plain and recorded clips, which need no syllables.
    std::vector<std::vector<Syllable>> phrases;
    std::string problem;
    Figures figures;
    // Set once Praat has run without a problem, even if it only looked for gaps. Without it the
    // figures stay empty text and no check applies to the clip.
    bool measured = false;
};

// Builds file names, commands and Praat jobs but runs nothing itself. Its methods are const and
// change no state, so the threads of Run share one Speaker without a lock.
class Speaker {
  public:
    Speaker(const Shaping& sh, fs::path syllableDir, fs::path manifestDir)
        : _sh(sh), _dir(std::move(syllableDir)), _manifestDir(std::move(manifestDir)) {}

    std::string Voice(const std::string& voice) const { return voice + "+" + _sh.variant; }

    // The wav of a syllable spoken in a level tone with the entry's options.
    fs::path SyllableWav(const Entry& e, const Syllable& s) const {
        // The name is a hash of everything that decides how the syllable sounds: voice with
        // variant, pitch, options and phonemes. The clip's name and the syllable's own tone are
        // not in it, so clips share syllables. A new pitch or variant leads to new files and never
        // picks up an old one.
        std::string key = Voice(e.voice) + "\t" + std::to_string(_sh.pitch) + "\t";
        for (const std::string& o : e.options) key += o + " ";
        return _dir / (Hex(Fnv(key + "\t" + s.phonemes)) + ".wav");
    }

    std::vector<std::string> SyllableCommand(const Entry& e, const Syllable& s,
                                             const fs::path& out) const {
        std::vector<std::string> cmd = {"espeak-ng", "-v", Voice(e.voice)};
        // The entry's own options after the register's pitch, so a line can still set -p.
        cmd.insert(cmd.end(), {"-p", std::to_string(_sh.pitch)});
        cmd.insert(cmd.end(), e.options.begin(), e.options.end());
        // The double dash ends the options, so nothing after it is taken for one. The double
        // brackets make espeak-ng read phonemes instead of text.
        cmd.insert(cmd.end(), {"-w", out.string(), "--", "[[" + s.phonemes + "]]"});
        return cmd;
    }

    // The phonemes of a syllable without its stress marks.
    static std::string Bare(const std::string& phonemes) {
        std::string b;
        for (char c : phonemes)
            if (c != '\'' && c != ',') b += c;
        return b;
    }

    // The length the consonant before the voice is given, or 0 to keep it.
    double OnsetOf(const Syllable& s) const {
        // The longest matching prefix wins: with settings for "p" and "ph", the syllable "ph'A55"
        // becomes "phA55" and takes the length of "ph". Taking the first match would give it that
        // of "p".
        std::string bare = Bare(s.phonemes);
        size_t best = 0;
        double seconds = 0;
        for (const auto& [prefix, length] : _sh.onsets)
            if (prefix.size() > best && bare.compare(0, prefix.size(), prefix) == 0) {
                best = prefix.size();
                seconds = length;
            }
        return seconds;
    }

    // Where the r-colour begins over the voiced part: er itself, or an r after a vowel (the
    // final r of a syllable such as huir); negative for a syllable without r-colour.
    double RhoticFrom(const Syllable& s) const {
        // The negative answer means no colour, as 0 is a valid place to begin; callers therefore
        // test for 0 or more.
        if (_sh.rhoticHz <= 0) return -1;
        std::string bare;
        // The tone digits go too, because they may stand between the vowel and the r: "@55r" has
        // to be recognised as "@r".
        for (char c : Bare(s.phonemes))
            if (c < '0' || c > '9') bare += c;
        if (bare.rfind("@r", 0) == 0) return _sh.rhoticAlone;
        if (bare.find("@r") != std::string::npos) return _sh.rhoticAfter;
        return -1;
    }

    bool HasRhotic(const Work& w) const {
        for (const auto& phrase : w.phrases)
            for (const Syllable& s : phrase)
                if (RhoticFrom(s) >= 0) return true;
        return false;
    }

    // The job for the Praat script: every syllable after its gap, with its tone's shape.
    std::string Job(const Work& w, const fs::path& out, bool measure) const {
        // The job is a list of lines, each a key, a tab and its values. Settings for the clip come
        // first. Then each syllable has its file line, the optional trim, onset, hold and rhotic
        // lines, and a closing shape line with gap, length, gain and contour.
        Pad pad = _sh.PadOf(w.entry->name);
        std::ostringstream j;
        j.precision(6);
        // Praat reads a relative path from the script's folder.
        j << "out\t" << fs::absolute(out).string() << "\n";
        j << "range\t" << _sh.lowHz << " " << _sh.highHz << "\n";
        j << "pad\t" << pad.lead << " " << pad.tail << "\n";
        j << "measure\t" << (measure ? 1 : 0) << "\n";
        // Formants are asked for only where there is an r-colour to check, so the third formant
        // stays NaN for other clips and SoundCheck passes over it.
        if (measure && HasRhotic(w)) j << "formant\t1\n";
        if (w.entry->voice == "recorded") {
            j << "file\t" << fs::absolute(_manifestDir / w.entry->text).string() << "\n";
            // Gap 0, length factor 1, gain 0 and no contour points: the recording keeps its own
            // length, loudness and melody and gets only the padding.
            j << "shape\t0 1 0\n";
            return j.str();
        }
        // True only when the whole clip is one syllable, not merely one of its phrases.
        const bool single = w.phrases.size() == 1 && w.phrases[0].size() == 1;
        for (size_t p = 0; p < w.phrases.size(); ++p) {
            const std::vector<Syllable>& phrase = w.phrases[p];
            j << "phrase\n";
            for (size_t k = 0; k < phrase.size(); ++k) {
                const Syllable& s = phrase[k];
                // For two phrases of two syllables the gaps are 0, syllable, pause, syllable. The
                // very first is 0, because the silence before it is set by the pad.
                double gap = k > 0 ? _sh.syllableGap : p > 0 ? _sh.pauseGap : 0;
                // Syllables of a phrase meet closely: little is kept beyond their sound.
                double trimLead = k > 0 ? _sh.join : 0.02;
                // Only an end that meets another syllable of the same phrase uses the join
                // setting. Ends at a pause or at the edge of the clip keep 0.02.
                double trimTail = k + 1 < phrase.size() ? _sh.join : 0.02;
                ToneShape shape;
                auto it = _sh.tones.find(s.tone);
                if (it != _sh.tones.end()) {
                    shape = it->second;
                } else {
                    // Digits without a shape of their own count as the neutral tone, whose height
                    // depends on the syllable before: after a "55" the level set for "55" is used.
                    // At the start of a phrase the lookup is made with "-", even if another phrase
                    // came before.
                    shape = _sh.neutral;
                    std::string before = k > 0 ? phrase[k - 1].tone : "-";
                    auto level = _sh.neutralAfter.find(before);
                    double l =
                        level != _sh.neutralAfter.end() ? level->second : _sh.neutralAfter.at("-");
                    // The same level at both ends gives a flat contour.
                    shape.contour = {{0, l}, {1, l}};
                }
                if (k + 1 < phrase.size()) shape.length *= _sh.inner;
                double hold = 0;
                // A neutral syllable that stands alone is not stretched and gets no least length.
                // For the full tones the factor is applied on top of the tone's own length.
                if (single && it != _sh.tones.end()) {
                    shape.length *= _sh.single;
                    hold = s.tone == "214" ? _sh.singleHold3 : _sh.singleHold;
                }
                j << "file\t" << fs::absolute(SyllableWav(*w.entry, s)).string() << "\n";
                if (trimLead != 0.02 || trimTail != 0.02)
                    j << "trim\t" << trimLead << " " << trimTail << " "
                      << (k + 1 < phrase.size() ? _sh.joinTailDb : 35) << "\n";
                if (double onset = OnsetOf(s); onset > 0) j << "onset\t" << onset << "\n";
                if (hold > 0) j << "hold\t" << hold << "\n";
                if (double from = RhoticFrom(s); from >= 0)
                    j << "rhotic\t" << _sh.rhoticHz << " " << from << "\n";
                // The field order must match the fixed shape line written for recordings above.
                j << "shape\t" << gap << " " << shape.length << " " << shape.gainDb;
                for (auto [t, l] : shape.contour) j << " " << t << " " << l;
                j << "\n";
            }
        }
        return j.str();
    }

  private:
    const Shaping& _sh;
    fs::path _dir, _manifestDir;
};

// Speaks the phrases of a shaped entry through espeak-ng -x and returns its syllables.
void ReadSyllables(Work& w) {
    // Each phrase goes to espeak-ng in a run of its own, which is how the phrase boundaries are
    // known afterwards. The plain voice without the variant is used, as only the phonemes are
    // wanted and -q keeps it silent. Any failure is left in w.problem.
    const Entry& e = *w.entry;
    std::vector<std::string> spoken;
    std::string all;
    for (const std::string& phrase : Phrases(e.text)) {
        std::vector<std::string> cmd = {"espeak-ng", "-v", e.voice};
        cmd.insert(cmd.end(), e.options.begin(), e.options.end());
        cmd.insert(cmd.end(), {"-q", "-x", "--", phrase});
        std::string phonemes, err;
        int rc = tools::RunProgram(cmd, &phonemes, &err);
        if (rc != 0) {
            w.problem = "espeak-ng failed (" + std::to_string(rc) + "): " + err;
            return;
        }
        // The space keeps the last tone digits of one phrase from running into the first of the
        // next, which would count two syllables as one.
        all += phonemes + " ";
        spoken.push_back(phonemes);
    }
    // Checked over all phrases together, because the expected number of syllables is counted from
    // the entire text.
    if (std::string m = MandarinProblem(e.text, all); !m.empty()) {
        w.problem = "espeak-ng voice " + e.voice + ": '" + e.text + "' " + m;
        return;
    }
    for (const std::string& phonemes : spoken) {
        std::string problem;
        std::vector<Syllable> syllables = SyllablesOf(phonemes, problem);
        if (!problem.empty()) {
            w.problem = "espeak-ng voice " + e.voice + ": '" + e.text + "' " + problem;
            return;
        }
        // A phrase without syllables is dropped, so Speaker::Job does not add a pause for it.
        if (!syllables.empty()) w.phrases.push_back(std::move(syllables));
    }
}

// Runs a Praat job; returns Praat's output or sets problem.
std::string RunPraat(const fs::path& script, const fs::path& jobFile, const std::string& job,
                     std::string& problem) {
    // The job file must not be shared between threads: it is written here, read by Praat and
    // removed again whether or not Praat succeeded. problem is touched only on failure.
    tools::WriteFileAtomically(jobFile, job);
    std::string out, err;
    int rc = tools::RunProgram({"praat", "--run", script.string(), fs::absolute(jobFile).string()},
                               &out, &err);
    std::error_code ignore;
    fs::remove(jobFile, ignore);
    if (rc != 0) problem = "praat failed (" + std::to_string(rc) + "): " + Chomp(err);
    return out;
}

// The digits of a spoken tone as the tone number 1-4, or 0 (neutral or unknown).
int ToneNumber(const std::string& digits) {
    // Only these four digit runs are full tones. Anything else, including the "-" stored for clips
    // that are not one spoken syllable, gives 0.
    static const std::map<std::string, int> kTones = {{"55", 1}, {"35", 2}, {"214", 3}, {"51", 4}};
    auto it = kTones.find(digits);
    return it == kTones.end() ? 0 : it->second;
}

std::string Fixed(double v, int precision) {
    std::ostringstream o;
    o.setf(std::ios::fixed);
    o.precision(precision);
    o << v;
    return o.str();
}

// The checks of what is heard beyond the tone: how long the syllables of letters and
// one-syllable words are voiced, how much later the voice sets in after an aspirated
// initial than after its unaspirated partner, that er falls in its third formant, and that
// the syllables of a phrase join without a gap. Prints the figures; every failure is added
// to failures (by manifest line) and its clip to failed.
void SoundCheck(const std::map<std::string, std::string>& figures, const Content& content,
                const Shaping& sh, const std::map<std::string, const Entry*>& byName,
                std::map<int, std::string>& failures, std::set<std::string>& failed) {
    // Adds to a message already there, so a clip that has failed the tone check keeps that text
    // and gets this one after a semicolon.
    auto fail = [&](const std::string& name, const std::string& problem) {
        std::string& text = failures[byName.at(name)->line];
        text += (text.empty() ? "" : "; ") + name + " " + problem;
        failed.insert(name);
    };
    std::set<long> paired;
    for (auto [a, b] : sh.pairs) paired.insert({a, b});
    // Voice onsets by group (letters, spelling, words) and initial: (sum, count, a clip).
    struct Onsets {
        double sum = 0;
        int count = 0;
        // The first clip of the group in order of name. A failure that concerns the mean of a
        // whole group is reported on the line of this clip.
        std::string clip;
    };
    std::map<std::string, std::map<long, Onsets>> onsets;
    std::map<int, std::vector<double>> voicingByTone;
    double longestGap = -1;
    std::string longestGapClip;
    std::vector<std::string> rhotic;
    for (const auto& [name, text] : figures) {
        // Plain clips have empty figures and are not checked here.
        if (text.empty()) continue;
        size_t space = text.find(' ');
        if (space == std::string::npos) continue;
        // The first word is the spoken tone digits or "-", and the rest is the text of Figures.
        std::string spoken = text.substr(0, space);
        Figures f = Figures::Parse(text.substr(space + 1));
        const Entry& e = *byName.at(name);
        auto [id, letterTone] = LetterClip(name);
        bool wordClip = content.wordTones.count(name) > 0;
        bool spell = name.rfind("spell/", 0) == 0;
        // Voicing: every letter clip and every word clip of one syllable.
        if (id >= 0 || (wordClip && (spoken != "-" || e.voice == "recorded"))) {
            // espeak-ng clips are judged by the tone that was spoken. Recordings have no such
            // digits, so the name or the word's pitch decides; a recorded letter in tone 0 is
            // counted with tone 1.
            int tone = e.voice == "recorded"
                           ? (id >= 0 ? std::max(letterTone, 1) : content.wordTones.at(name))
                           : ToneNumber(spoken);
            double need = sh.checks.at(tone == 3 ? "voicing3" : "voicing");
            // A missing figure counts as a failure, not as something to skip; without that test
            // the comparison with NaN would be false and the clip would pass.
            if (std::isnan(f.voicing) || f.voicing < need)
                fail(name, "is voiced for " + Fixed(f.voicing, 3) + " s (at least " +
                               Fixed(need, 2) + " s in tone " + std::to_string(tone) + ")");
            if (!std::isnan(f.voicing)) voicingByTone[tone].push_back(f.voicing);
        }
        // Voice onsets of the paired initials.
        long initial = -1;
        // The three groups are kept apart so that a letter clip is compared only with letter clips
        // and a word only with words.
        std::string group;
        if (id >= 0 && paired.count(id)) {
            initial = id;
            group = "letters";
        } else if (spell) {
            long n = 0;
            // 6 is the length of "spell/"; the rest of the name is the letter's id.
            if (tools::ParseInt(name.substr(6), n) && paired.count(n)) {
                initial = n;
                group = "spelling";
            }
        } else if (wordClip && content.wordFirst.count(name) &&
                   paired.count(content.wordFirst.at(name))) {
            initial = content.wordFirst.at(name);
            group = "words";
        }
        if (initial >= 0) {
            if (std::isnan(f.onset)) {
                fail(name, "has no voice onset to measure");
            } else {
                Onsets& o = onsets[group][initial];
                o.sum += f.onset;
                ++o.count;
                if (o.clip.empty()) o.clip = name;
            }
        }
        // er's r-colour.
        if (!std::isnan(f.f3End)) {
            rhotic.push_back(name + " " + Fixed(f.f3Start, 0) + "->" + Fixed(f.f3End, 0));
            // Judged at the end of the sound, where the formant must have come down; the start is
            // only printed.
            if (f.f3End > sh.checks.at("f3"))
                fail(name, "keeps its third formant at " + Fixed(f.f3End, 0) +
                               " Hz at the end (at most " + Fixed(sh.checks.at("f3"), 0) +
                               " Hz: er has no r-colour)");
        }
        // Joins inside a phrase.
        if (!std::isnan(f.gap)) {
            if (f.gap > longestGap) {
                longestGap = f.gap;
                longestGapClip = name;
            }
            if (f.gap > sh.checks.at("gap"))
                fail(name, "has a silence of " + Fixed(f.gap, 3) + " s inside a phrase (at most " +
                               Fixed(sh.checks.at("gap"), 3) + " s)");
        }
    }
    for (const auto& [tone, v] : voicingByTone) {
        double sum = 0;
        for (double x : v) sum += x;
        // A tone gets its list only when a first value is added, so no list here is empty and both
        // the smallest element and the mean exist.
        std::cout << "speech_gen: voicing, tone " << tone << ": " << v.size() << " clips, "
                  << Fixed(*std::min_element(v.begin(), v.end()), 3) << " s shortest, "
                  << Fixed(sum / static_cast<double>(v.size()), 3) << " s mean\n";
    }
    auto letterName = [&](long id) {
        auto it = content.letterNames.find(id);
        return it != content.letterNames.end() ? it->second : std::to_string(id);
    };
    // In seconds, like the onsets; the messages multiply by 1000 to show milliseconds.
    const double needGap = sh.checks.at("onset");
    for (auto [plain, aspirated] : sh.pairs) {
        std::string line =
            "speech_gen: voice onset " + letterName(plain) + "/" + letterName(aspirated) + ":";
        for (const char* group : {"letters", "spelling", "words"}) {
            auto g = onsets.find(group);
            // A pair is compared in a group only if both partners have at least one measured clip
            // there.
            if (g == onsets.end() || !g->second.count(plain) || !g->second.count(aspirated))
                continue;
            const Onsets& a = g->second.at(plain);
            const Onsets& b = g->second.at(aspirated);
            // Means are compared, not single clips. Onsets of 0.010 and 0.020 s give 0.015;
            // against 0.080 for the aspirated partner the line shows "15/80 ms (+65)", and 0.065
            // is held against the least difference.
            double ma = a.sum / a.count, mb = b.sum / b.count;
            double later = mb - ma;
            line += std::string(" ") + group + " " + Fixed(ma * 1000, 0) + "/" +
                    Fixed(mb * 1000, 0) + " ms (+" + Fixed(later * 1000, 0) + ")";
            if (later < needGap)
                fail(b.clip, std::string("the voice of the ") + group + " of " +
                                 letterName(aspirated) + " sets in " + Fixed(later * 1000, 0) +
                                 " ms later than after " + letterName(plain) + " (at least " +
                                 Fixed(needGap * 1000, 0) + " ms: the aspiration is too short)");
        }
        std::cout << line << "\n";
    }
    if (!rhotic.empty()) {
        std::cout << "speech_gen: third formant of er (Hz, start->end):";
        for (const std::string& r : rhotic) std::cout << " " << r;
        std::cout << "\n";
    }
    // Still -1 when no clip reported a gap, in which case there is nothing to print.
    if (longestGap >= 0)
        std::cout << "speech_gen: longest silence inside a phrase: " << Fixed(longestGap, 3)
                  << " s (" << longestGapClip << ")\n";
}

struct Options {
    fs::path manifest, out, work, letters, words, shape, praat, plotScript, plot;
    bool checkOnly = false;
    // hardware_concurrency may return 0 when the number is unknown; with no thread ParallelFor
    // would do no work at all.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
};

// Parses and checks all input before the first file is written, then renders what changed, checks
// the figures of all clips and writes the cache. Returns 1 if any clip failed. Faults in the input
// throw instead.
int Run(const Options& o) {
    std::vector<Entry> entries = ParseManifest(o.manifest);
    Content content = CheckContent(entries, o.manifest, o.letters, o.words);
    const std::map<long, int>& letterTypes = content.letterTypes;
    // The tone a clip must show: a letter clip's tone, or a word's tone; 0 for neither.
    auto toneToShow = [&](const std::string& name) {
        // For a letter clip the tone in the name is returned even when it is 0. A word's pitch
        // outside 1 to 4 is treated as no tone.
        auto [id, tone] = LetterClip(name);
        if (id >= 0) return tone;
        auto it = content.wordTones.find(name);
        return it != content.wordTones.end() && it->second >= 1 && it->second <= 4 ? it->second : 0;
    };
    Shaping sh;
    // Parsed before the return below, so --check also covers the shaping file when one is given.
    if (!o.shape.empty()) sh = ParseShaping(o.shape);
    if (o.checkOnly) return 0;
    if (o.shape.empty() || o.praat.empty())
        throw tools::ToolError("rendering needs --shape FILE and --praat SCRIPT");
    // Chains the Praat script and the raw shaping file into one hash, so a change in either gives
    // every shaped clip a new key.
    const std::string shapingKey = Hex(Fnv(sh.text, Fnv(ReadWhole(o.praat))));
    const fs::path manifestDir = o.manifest.parent_path();

    fs::create_directories(o.out);
    // Syllables and Praat jobs are kept beside the clips, not among them (the clip folder is
    // what ships).
    const fs::path work = o.work.empty() ? fs::path(o.out.string() + "-work") : o.work;
    const fs::path syllableDir = work / "syllables";
    const fs::path jobDir = work / "jobs";
    fs::create_directories(syllableDir);
    fs::create_directories(jobDir);
    const fs::path cacheFile = o.out / ".speech-clips";
    std::map<std::string, Cached> cache = LoadCache(cacheFile);

    auto keyOf = [&](const Entry& e) {
        // The key of a recording includes a hash of its bytes, so a new take saved under the same
        // name is noticed. The name of the file alone would not show it.
        if (e.voice == "recorded")
            return e.Key() + "\t" + shapingKey + "\t" + Hex(Fnv(ReadWhole(manifestDir / e.text)));
        if (sh.IsPlain(e.name)) return e.Key() + "\tplain";
        return e.Key() + "\t" + shapingKey;
    };
    std::vector<Work> todo;
    std::map<std::string, std::string> keys, figures;  // by clip name
    std::set<std::string> live;
    for (const Entry& e : entries) {
        live.insert(e.name);
        keys[e.name] = keyOf(e);
        fs::path wav = o.out / (e.name + ".wav");
        auto it = cache.find(e.name);
        // A clip is kept only if its key is the same and its sound file is still there. Its stored
        // figures go through all the checks below again, together with those of the new clips.
        if (it != cache.end() && it->second.key == keys[e.name] && fs::exists(wav)) {
            figures[e.name] = it->second.figures;
            continue;
        }
        Work w;
        w.entry = &e;
        w.wav = wav;
        w.plain = sh.IsPlain(e.name) && e.voice != "recorded";
        todo.push_back(std::move(w));
        // Names may contain folders, such as "spell/3". They are created here, before the threads
        // start writing.
        fs::create_directories(wav.parent_path());
    }
    // Clips of lines that left the manifest go too, so nothing stale passes for content.
    for (const auto& [name, c] : cache)
        if (!live.count(name)) fs::remove(o.out / (name + ".wav"));

    // 1. The syllables and tones of every spoken clip to render.
    ParallelFor(todo.size(), o.jobs, [&](size_t i) {
        Work& w = todo[i];
        if (w.plain || w.entry->voice == "recorded") return;
        try {
            ReadSyllables(w);
        } catch (const std::exception& ex) {
            w.problem = ex.what();
        }
    });

    // 2. Every syllable not spoken before, once.
    Speaker speaker(sh, syllableDir, manifestDir);
    // Keyed by file, so a syllable used by several clips is spoken once and no two threads write
    // the same file. It does not matter which entry is kept, as equal paths come from equal voices
    // and options.
    std::map<fs::path, std::pair<const Entry*, Syllable>> needed;
    for (const Work& w : todo)
        if (w.problem.empty())
            for (const auto& phrase : w.phrases)
                for (const Syllable& s : phrase) {
                    fs::path wav = speaker.SyllableWav(*w.entry, s);
                    if (!fs::exists(wav)) needed.emplace(wav, std::pair{w.entry, s});
                }
    // ParallelFor works by index, which a map does not offer.
    std::vector<std::pair<fs::path, std::pair<const Entry*, Syllable>>> speak(needed.begin(),
                                                                              needed.end());
    std::mutex mu;
    std::map<fs::path, std::string> syllableProblems;
    ParallelFor(speak.size(), o.jobs, [&](size_t i) {
        const auto& [wav, what] = speak[i];
        fs::path tmp = wav;
        // The sound is written under another name and renamed when complete. An interrupted run
        // therefore leaves no half-written file that the exists test would accept as a finished
        // syllable.
        tmp += ".part";
        std::string err, problem;
        try {
            int rc = tools::RunProgram(speaker.SyllableCommand(*what.first, what.second, tmp),
                                       nullptr, &err);
            std::error_code ec;
            // The usual WAV header is 44 bytes long, so a file of that size or less holds no
            // sound.
            if (rc != 0 || !fs::exists(tmp) || fs::file_size(tmp) <= 44)
                problem = "espeak-ng could not speak the syllable [[" + what.second.phonemes +
                          "]] (" + std::to_string(rc) + "): " + Chomp(err);
            else
                fs::rename(tmp, wav, ec);
            if (problem.empty() && ec) problem = "cannot write " + wav.string();
        } catch (const std::exception& ex) {
            problem = ex.what();
        }
        std::error_code ignore;
        fs::remove(tmp, ignore);
        if (!problem.empty()) {
            // Only the shared map of problems needs the lock; each thread has its own element of
            // speak.
            std::lock_guard<std::mutex> lock(mu);
            syllableProblems[wav] = problem;
        }
    });
    // Done after the threads have finished, so w.problem needs no lock. One failed syllable fails
    // every clip that uses it, and a problem found earlier is kept.
    for (Work& w : todo)
        for (const auto& phrase : w.phrases)
            for (const Syllable& s : phrase)
                if (auto it = syllableProblems.find(speaker.SyllableWav(*w.entry, s));
                    w.problem.empty() && it != syllableProblems.end())
                    w.problem = it->second;

    // 3. The clips: shaped and joined by Praat (and measured), or spoken as they are.
    ParallelFor(todo.size(), o.jobs, [&](size_t i) {
        Work& w = todo[i];
        if (!w.problem.empty()) return;
        const Entry& e = *w.entry;
        fs::path tmp = w.wav;
        tmp += ".part";
        try {
            std::error_code ec;
            if (w.plain) {
                std::vector<std::string> cmd = {"espeak-ng", "-v", e.voice};
                cmd.insert(cmd.end(), e.options.begin(), e.options.end());
                // Speaks the whole text in one run without variant or register pitch. -x also
                // prints the phonemes, so the check for a wrong reading applies to plain clips as
                // well.
                cmd.insert(cmd.end(), {"-x", "-w", tmp.string(), "--", e.text});
                std::string phonemes, err;
                int rc = tools::RunProgram(cmd, &phonemes, &err);
                if (rc != 0)
                    w.problem = "espeak-ng failed (" + std::to_string(rc) + "): " + Chomp(err);
                else if (std::string m = MandarinProblem(e.text, phonemes); !m.empty())
                    w.problem = "espeak-ng voice " + e.voice + ": '" + e.text + "' " + m;
            } else {
                // Letter, spelling and word clips are measured; every clip's joins are.
                bool measure = toneToShow(e.name) >= 1 || LetterClip(e.name).first >= 0 ||
                               e.name.rfind("spell/", 0) == 0;
                // The hash of the clip's name gives each thread its own job file and avoids the
                // slashes a name may contain.
                std::string out = RunPraat(o.praat, jobDir / (Hex(Fnv(e.name)) + ".job"),
                                           speaker.Job(w, tmp, measure), w.problem);
                if (w.problem.empty()) {
                    w.figures = ParseMeasure(out);
                    w.measured = true;
                    if (measure && !w.figures.ok())
                        w.problem = "praat measured nothing: " + Chomp(out);
                }
            }
            if (w.problem.empty() && (!fs::exists(tmp) || fs::file_size(tmp) <= 44))
                w.problem = "no sound was written";
            // As with the syllables, the finished clip replaces the old one only after it was
            // written and found to hold sound.
            if (w.problem.empty()) fs::rename(tmp, w.wav, ec);
            if (w.problem.empty() && ec) w.problem = "cannot write " + w.wav.string();
        } catch (const std::exception& ex) {
            w.problem = ex.what();
        }
        std::error_code ignore;
        fs::remove(tmp, ignore);
    });

    std::map<int, std::string> failures;  // by manifest line
    std::map<std::string, const Entry*> byName;
    for (const Entry& e : entries) byName[e.name] = &e;
    for (Work& w : todo) {
        if (!w.problem.empty()) {
            // A clip that could not be rendered gets no figures, so it is skipped by the checks
            // and left out of the cache, and the next run tries it again.
            failures[w.entry->line] = Chomp(w.problem);
            continue;
        }
        std::string spoken = "-";
        // Only a clip of one spoken syllable has a tone to record. Longer texts, plain clips and
        // recordings keep "-".
        if (w.phrases.size() == 1 && w.phrases[0].size() == 1) spoken = w.phrases[0][0].tone;
        figures[w.entry->name] = w.measured ? spoken + " " + w.figures.Text() : "";
    }

    // 4. The tone check of the letter clips in tones 1-4 and of the one-syllable words.
    int checked = 0, passed = 0, wordsChecked = 0, wordsPassed = 0;
    std::set<std::string> failedCheck;
    std::map<long, std::map<int, Figures>> byLetter;
    for (const auto& [name, text] : figures) {
        int tone = toneToShow(name);
        if (tone < 1 || text.empty()) continue;
        auto [id, letterTone] = LetterClip(name);
        bool word = id < 0;
        size_t space = text.find(' ');
        std::string spoken = text.substr(0, space);
        if (word && spoken == "-") continue;  // a word of several syllables
        Figures f = Figures::Parse(text.substr(space + 1));
        const Entry& e = *byName.at(name);
        // A letter of type 0 is judged by the tone its syllable was spoken in, not by the tone in
        // its name: clip 5-2 of an initial spoken as "55" must show tone 1. A spoken tone outside
        // the four still fails, through expected being 0.
        bool initial = !word && letterTypes.count(id) && letterTypes.at(id) == 0;
        int expected = tone;
        if (e.voice != "recorded" && initial) expected = ToneNumber(spoken);
        ++(word ? wordsChecked : checked);
        std::string problem;
        if (!f.ok())
            problem = "has no pitch figures";
        else if (e.voice != "recorded" && ToneNumber(spoken) != expected)
            problem = "is spoken in the tone " + spoken + ", not tone " + std::to_string(tone);
        else if (expected == 0)
            problem = "is spoken in no tone of 1-4";
        else
            problem = ToneProblem(expected, f, sh);
        if (problem.empty()) {
            ++(word ? wordsPassed : passed);
            // Only clips that passed are kept for the comparison of lengths below. Initials are
            // left out, as their clips need not be in the tone their name gives.
            if (!word && !initial) byLetter[id][tone] = f;
        } else {
            failedCheck.insert(name);
            failures[e.line] = name + " " + problem +
                               " (seconds of the clip and of its voiced part, "
                               "semitones re 100 Hz over that part: " +
                               f.Text() + ")";
        }
    }
    for (const auto& [id, tones] : byLetter) {
        if (!tones.count(3)) continue;
        for (int t : {1, 2, 4}) {
            // Tone 3 must be strictly longer than each of the others; at 0.620 s against 0.620 s
            // it fails. Tones that are missing or failed their own check are not compared.
            if (!tones.count(t) || tones.at(3).clip > tones.at(t).clip) continue;
            std::string name = std::to_string(id) + "-3";
            const Entry& e = *byName.at(name);
            failedCheck.insert(name);
            // The clip was counted as passed in the loop above, so that is taken back. The break
            // after the first longer tone keeps this from happening twice for one letter.
            --passed;
            failures[e.line] = name +
                               " tone 3 is not the longest: " + std::to_string(tones.at(3).clip) +
                               " s against " + std::to_string(tones.at(t).clip) + " s in tone " +
                               std::to_string(t);
            break;
        }
    }
    if (checked > 0)
        std::cout << "speech_gen: tone check: " << passed << " of " << checked
                  << " letter clips in tones 1-4 show their tone\n";
    if (wordsChecked > 0)
        std::cout << "speech_gen: tone check: " << wordsPassed << " of " << wordsChecked
                  << " word clips show their word's tone\n";
    // Runs after the tone check because it adds to the messages that check has set.
    SoundCheck(figures, content, sh, byName, failures, failedCheck);

    std::ostringstream cacheText;
    cacheText << kCacheHeader << "\n";
    for (const Entry& e : entries) {
        // Clips that failed a check are left out even though their file exists, so the next run
        // renders them again and the failure is reported until it is solved.
        if (!figures.count(e.name) || failedCheck.count(e.name)) continue;
        if (!fs::exists(o.out / (e.name + ".wav"))) continue;
        cacheText << e.name << "\t" << keys[e.name] << "\t" << figures[e.name] << "\n";
    }
    // Written before the picture is drawn, so a failure there does not cost the clips already
    // made.
    tools::WriteFileAtomically(cacheFile, cacheText.str());

    // 5. A picture of the four tones of ma, as the pipeline makes them.
    if (!o.plot.empty() && (!todo.empty() || !fs::exists(o.plot))) {
        fs::path dir = o.plot.parent_path() / "speech-plot";
        fs::create_directories(dir);
        // Not a manifest line: it only supplies the voice and the name by which the pad is looked
        // up.
        Entry ma;
        ma.name = "plot/ma";
        ma.voice = "cmn-latn-pinyin";
        // The arguments are positional: the picture, the two ends of the range, then the four
        // clips in the order of the tones.
        std::vector<std::string> args = {"praat",
                                         "--run",
                                         o.plotScript.string(),
                                         fs::absolute(o.plot).string(),
                                         std::to_string(sh.lowHz),
                                         std::to_string(sh.highHz)};
        for (const char* digits : {"55", "35", "214", "51"}) {
            Work w;
            w.entry = &ma;
            // The phonemes are the same for all four tones and only the target digits differ, so
            // one spoken syllable serves them all and is usually found in the cache after the
            // first round.
            w.phrases = {{Syllable{"m'A55", digits}}};
            fs::path syl = speaker.SyllableWav(ma, w.phrases[0][0]);
            if (!fs::exists(syl))
                tools::RunProgram(speaker.SyllableCommand(ma, w.phrases[0][0], syl));
            fs::path wav = fs::absolute(dir / (std::string("ma") + digits + ".wav"));
            std::string problem;
            // The four clips are made one after another, so they can share one job file name.
            std::string out = RunPraat(o.praat, dir / "ma.job", speaker.Job(w, wav, true), problem);
            if (!problem.empty()) throw tools::ToolError(problem);
            std::cout << "speech_gen: ma" << ToneNumber(digits) << " (" << digits
                      << "): " << ParseMeasure(out).Text() << "\n";
            args.push_back(wav.string());
        }
        std::string err;
        if (tools::RunProgram(args, nullptr, &err) != 0)
            throw tools::ToolError("praat could not draw " + o.plot.string() + ": " + err);
    }

    // The map is ordered by line, so the messages follow the manifest, in the file:line: form that
    // editors can jump to.
    for (const auto& [line, problem] : failures)
        std::cerr << o.manifest.string() << ":" << line << ": " << problem << "\n";
    return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::RunTool("speech_gen", [&] {
        Options o;
        for (int i = 1; i < argc; ++i) {
            std::string a = argv[i];
            // Moves i on to the value, so it must be called exactly once for each option that
            // takes one.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw tools::ToolError(a + " needs a value");
                return argv[++i];
            };
            if (a == "--manifest")
                o.manifest = value();
            else if (a == "--out")
                o.out = value();
            else if (a == "--work")
                o.work = value();
            else if (a == "--letters")
                o.letters = value();
            else if (a == "--words")
                o.words = value();
            else if (a == "--shape")
                o.shape = value();
            else if (a == "--praat")
                o.praat = value();
            else if (a == "--plot-script")
                o.plotScript = value();
            else if (a == "--plot")
                o.plot = value();
            else if (a == "--check")
                o.checkOnly = true;
            else if (a == "--jobs") {
                long n = 0;
                if (!tools::ParseInt(value(), n) || n < 1 || n > 256)
                    throw tools::ToolError("--jobs needs a number from 1 to 256");
                o.jobs = static_cast<unsigned>(n);
            } else {
                throw tools::ToolError("unknown option " + a);
            }
        }
        // --out may be missing only with --check, which writes nothing. The need for --shape and
        // --praat is tested in Run, after that early return.
        if (o.manifest.empty() || (o.out.empty() && !o.checkOnly) ||
            (!o.plot.empty() && o.plotScript.empty()))
            throw tools::ToolError(
                "usage: speech_gen --manifest FILE --out DIR --shape FILE --praat SCRIPT "
                "[--work DIR] [--letters DIR] [--words DIR] [--plot PNG --plot-script SCRIPT] "
                "[--jobs N] "
                "[--check]");
        return Run(o);
    });
}
