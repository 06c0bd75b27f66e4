// Checks the generated assets in the build tree (glyph pictures, writing fields, speech,
// effects, music) and that the generators refuse malformed sources with file:line: reason.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Checks built pictures and sounds by reading them back, then runs the generators on small sources
// to see what they refuse. PNGs become RGBA rows, with ink rows and value ranges measured on them;
// WAV files are reduced to whether they load and how long they last. The generator tests write
// fixtures into a scratch folder, start the tool as a child process and compare its exit status
// and stderr with the expected file, line and reason. Most shaping fixtures are the shipped table
// with one line changed or added, so that a single thing is wrong.
extern char** environ;

namespace fs = std::filesystem;

namespace {

const fs::path kSource = PP_SOURCE_DIR;
const fs::path kBinary = PP_BINARY_DIR;
// Depends on kBinary being initialised first, so the order of these definitions matters.
const fs::path kAssets = kBinary / "assets";

// Three bands of 65 rows each.
constexpr int kFrameHeight = 195;
// The highest value in each writing field, with picture n at index n - 1: picture 2 ends at 170,
// for example, which the check of the one-stroke o repeats as a literal.
constexpr std::array<int, 26> kEndValue = {150, 170, 190, 101, 130, 201, 180, 165, 180,
                                           152, 185, 150, 140, 100, 205, 166, 175, 136,
                                           185, 160, 100, 180, 135, 150, 150, 180};

// An RGBA picture read back from a generated PNG.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // RGBA rows
    // Needs x and y inside the frame; the cast makes the whole index a size_t calculation.
    const uint8_t* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    // Any alpha above 0 counts as ink, even a faint edge. A blank picture gives -1, which is how
    // the tests recognise one.
    int FirstInkRow() const {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (At(x, y)[3]) return y;
        return -1;
    }
    // Searches from the bottom up. A blank picture gives -1 here too, and that would pass an upper
    // limit such as "< 65", so a lower limit has to be checked as well.
    int LastInkRow() const {
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x)
                if (At(x, y)[3]) return y;
        return -1;
    }
};

// Returns an empty image on failure but marks the test as failed itself, so callers need no check
// of their own. ADD_FAILURE is used because the ASSERT macros need a function that returns void.
Image LoadPng(const fs::path& file) {
    Image img;
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) {
        ADD_FAILURE() << "cannot load " << file << ": " << IMG_GetError();
        return img;
    }
    // Fixes the byte order to R, G, B, A, which At()[0] and At()[3] rely on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    img.w = s->w;
    img.h = s->h;
    img.px.resize(static_cast<size_t>(s->w) * s->h * 4);
    // Copies row by row, since the surface may pad its rows and px may not.
    for (int y = 0; y < s->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(s->pixels) + y * s->pitch, s->w * 4,
                    img.px.begin() + static_cast<ptrdiff_t>(y) * s->w * 4);
    SDL_FreeSurface(s);
    return img;
}

// The largest and smallest reveal value over covered pixels of rows [y0, y1) and columns
// [x0, x1) of a field.
struct Range {
    // Both start outside 0 to 255, so a region without covered pixels keeps hi at -1 and lo at
    // 256.
    int lo = 256, hi = -1;
};
// Clamps the region to the frame, so a caller may ask for more than the picture holds. The red
// channel stands for the value because the fields are grey, which the test of the end values
// checks.
Range ValueRange(const Image& f, int x0, int x1, int y0, int y1) {
    Range r;
    for (int y = std::max(0, y0); y < std::min(f.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(f.w, x1); ++x)
            if (f.At(x, y)[3] >= 128) {
                r.lo = std::min(r.lo, static_cast<int>(f.At(x, y)[0]));
                r.hi = std::max(r.hi, static_cast<int>(f.At(x, y)[0]));
            }
    return r;
}

// An empty string gives no parts at all, not one empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep)) parts.push_back(cur);
    // getline does not report an empty part after the last separator, so it is added here:
    // "a\tb\t" gives "a", "b" and "".
    if (!s.empty() && s.back() == sep) parts.emplace_back();
    return parts;
}

// Returns the first field of each line in file order, with duplicates kept.
std::vector<std::string> ManifestNames(const fs::path& manifest) {
    std::vector<std::string> names;
    std::ifstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
        // Skipping blank lines also keeps at(0) below from throwing, since Split returns nothing
        // for them.
        if (line.empty() || line[0] == '#') continue;
        names.push_back(Split(line, '\t').at(0));
    }
    return names;
}

// Parses each .json file directly in the folder. The order is up to the file system, so callers
// must not depend on it, and malformed JSON throws and fails the test.
std::vector<nlohmann::json> ContentFiles(const char* folder) {
    std::vector<nlohmann::json> out;
    for (const auto& de : fs::directory_iterator(kSource / "assets" / folder)) {
        if (de.path().extension() != ".json") continue;
        std::ifstream in(de.path());
        out.push_back(nlohmann::json::parse(in));
    }
    return out;
}

// A clip that could not be loaded has 0 seconds, which would satisfy an upper limit on length;
// such tests check ok too.
struct Clip {
    bool ok = false;
    double seconds = 0;
};

Clip LoadWav(const fs::path& file) {
    Clip c;
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &buf, &len)) return c;
    // Bytes of one sample across all channels, which is 2 for 16-bit mono. At 22050 Hz, 44100
    // bytes then last 44100 / 2 / 22050 = 1 second.
    int bytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    // A file with a valid header but no samples does not count as playable.
    c.ok = len > 0;
    c.seconds = static_cast<double>(len) / bytes / spec.freq;
    SDL_FreeWAV(buf);
    return c;
}

// The status is -1 when the tool could not be started or did not exit normally. That also differs
// from 0, so tests that expect a refusal look at err as well.
struct ToolRun {
    int status = -1;
    std::string err;
};

// Runs a built generator with arguments; returns its exit status and what it wrote to stderr.
ToolRun RunTool(const std::string& tool, std::vector<std::string> args) {
    args.insert(args.begin(), (kBinary / "tools" / tool).string());
    // Holds pointers into the strings of args, so args must not change from here until the tool
    // has been started.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // The argument array has to end with a null pointer.
    argv.push_back(nullptr);
    int pipeFd[2];
    ToolRun r;
    if (pipe(pipeFd) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // These actions run in the child in the order they are added: stderr goes to the pipe, stdout
    // is thrown away, and the child closes the reading end it has no use for.
    posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 2);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, pipeFd[0]);
    pid_t pid;
    // No shell is involved, so arguments need no quoting, and the child gets this process's
    // environment. The result is an error number, not -1 with errno.
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent's copy of the writing end must be closed before the loop below; while it is open,
    // read would wait for more and not see the end.
    close(pipeFd[1]);
    if (rc != 0) {
        close(pipeFd[0]);
        return r;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) r.err.append(buf, static_cast<size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    // Waiting comes after the pipe has been read to its end. The other way round, a child writing
    // more than the pipe can hold would block while the parent waited for it.
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A scratch folder for fixtures, removed with the test.
class Scratch {
  public:
    // The process id keeps processes apart and the counter keeps several scratch folders of one
    // process apart.
    Scratch() {
        dir_ = fs::temp_directory_path() /
               ("pp_asset_test_" + std::to_string(getpid()) + "_" + std::to_string(counter_++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Scratch() {
        // Errors are dropped, because an exception must not leave a destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The name may include subfolders, as in "words/500.json", which are created as needed. An
    // existing file is replaced, and the stream is closed at the end of its statement, so a tool
    // can read the file as soon as this returns.
    fs::path Write(const std::string& name, const std::string& text) const {
        fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p;
    }
    const fs::path& Dir() const { return dir_; }

  private:
    static inline int counter_ = 0;
    fs::path dir_;
};

// The shaping table the real build uses: the good case as it stands, and the text that the spoiled
// tables are made from.
const fs::path kShipped = kSource / "assets" / "speech" / "tones.txt";

// Renders a manifest with a shaping file into out (checking it against a word folder when
// one is given).
ToolRun Speak(const fs::path& manifest, const fs::path& shaping, const fs::path& out,
              const fs::path& words = {}) {
    std::vector<std::string> args = {
        "--manifest", manifest.string(),
        "--shape",    shaping.string(),
        "--praat",    (kSource / "tools" / "speech_shape.praat").string(),
        "--out",      out.string(),
        "--jobs",     "4"};
    // The folder is passed on only when a test gives one; an empty path means the manifest is
    // rendered without word files.
    if (!words.empty()) args.insert(args.end(), {"--words", words.string()});
    return RunTool("speech_gen", args);
}

// A file that cannot be opened gives an empty text.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// Reads the picture sizes from metrics.txt and compares them with the PNG files themselves.
TEST(GlyphPictures, AllFramesShareTheGridAndMetricsMatchThePictures) {
    std::map<int, std::pair<int, int>> metrics;
    std::ifstream in(kAssets / "glyph" / "metrics.txt");
    ASSERT_TRUE(in) << "glyph/metrics.txt missing";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        int n, w, h;
        ASSERT_TRUE(ls >> n >> w >> h) << line;
        metrics[n] = {w, h};
    }
    // The map merges repeated numbers, so 30 entries mean 30 different pictures. A number outside
    // 1 to 30 would leave a gap that shows up below.
    ASSERT_EQ(metrics.size(), 30u);
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE("picture " + std::to_string(n));
        Image img = LoadPng(kAssets / "glyph" / (std::to_string(n) + ".png"));
        EXPECT_EQ(img.h, kFrameHeight);
        // A picture without an entry reads as (0, 0) here and so fails the comparison.
        EXPECT_EQ(metrics[n], std::make_pair(img.w, img.h));
        EXPECT_GE(img.FirstInkRow(), 0) << "blank picture";
        // Drawn white, so that the tile's tint multiplies into exactly its colour.
        for (size_t i = 0; i < img.px.size(); i += 4)
            if (img.px[i + 3]) {
                // The sum reaches 765 only when all three channels are 255. Fully transparent
                // pixels are passed over, since their colour is not seen.
                ASSERT_EQ(img.px[i] + img.px[i + 1] + img.px[i + 2], 3 * 255);
            }
    }
}

TEST(GlyphPictures, LettersSitOnOneBaselineAndKeepToTheirBands) {
    // Rows: 0-64 upper band, 65-129 middle band, 130-194 lower band.
    struct Case {
        int n;
        // A tall letter reaches up into the upper band, and one with a tail goes down into the
        // lower band.
        bool tall, tail;
    };
    const Case cases[] = {{1, false, false}, {2, false, false}, {22, false, false},
                          {7, true, false},  {14, true, false}, {10, true, false},
                          {8, false, true},  {15, false, true}, {25, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("picture " + std::to_string(c.n));
        Image img = LoadPng(kAssets / "glyph" / (std::to_string(c.n) + ".png"));
        // The limits leave a few rows of play around the bands. A letter that is not tall may
        // start at row 60, five above the middle band, and one without a tail may end at row 132,
        // three below it. A top at row 57 fails for either kind.
        int top = img.FirstInkRow(), bottom = img.LastInkRow();
        if (c.tall)
            EXPECT_LT(top, 55);
        else
            EXPECT_GE(top, 60);
        if (c.tail)
            EXPECT_GT(bottom, 145);
        else
            EXPECT_LE(bottom, 132);
    }
}

// The body and its dots are separate pictures with equal frames, so the dots can be laid over the
// body without an offset.
TEST(GlyphPictures, InnerMarksHoldOnlyTheDotsInTheBodysFrame) {
    for (int n : {4, 6}) {
        SCOPED_TRACE("picture " + std::to_string(n));
        Image body = LoadPng(kAssets / "glyph" / (std::to_string(n) + ".png"));
        Image mark = LoadPng(kAssets / "glyph" / (std::to_string(n) + "_mark.png"));
        EXPECT_EQ(mark.w, body.w);
        EXPECT_EQ(mark.h, body.h);
        EXPECT_GE(body.FirstInkRow(), 60) << "the body still has its dot(s)";
        // Needed because a blank mark would give -1 below and pass the upper limit.
        EXPECT_GE(mark.FirstInkRow(), 0);
        EXPECT_LT(mark.LastInkRow(), 65) << "the mark holds more than the dot(s)";
    }
    // j keeps its own dot.
    EXPECT_LT(LoadPng(kAssets / "glyph" / "18.png").FirstInkRow(), 60);
}

// Measures the four tone marks against the dot of i and the dots of ü, both as drawn and moved up
// by 10 rows.
TEST(GlyphPictures, ToneMarksStandWhereTheDotStandsAndClearTheDotsWhenRaised) {
    Image dot = LoadPng(kAssets / "glyph" / "4_mark.png");
    Image dots = LoadPng(kAssets / "glyph" / "6_mark.png");
    for (int n = 27; n <= 30; ++n) {
        SCOPED_TRACE("tone mark " + std::to_string(n));
        Image mark = LoadPng(kAssets / "glyph" / (std::to_string(n) + ".png"));
        EXPECT_GE(mark.LastInkRow(), dot.FirstInkRow()) << "floats above the dot of i";
        EXPECT_LT(mark.LastInkRow(), 65) << "reaches into the middle band";
        // Leaves at least one empty row after the move: with dots starting at row 40, a mark may
        // end at row 48, which becomes 38 and keeps row 39 clear.
        EXPECT_LT(mark.LastInkRow() - 10, dots.FirstInkRow() - 1) << "touches the dots of ü";
        // A mark raised by 10 rows must still start inside the frame.
        EXPECT_GE(mark.FirstInkRow() - 10, 0);
    }
}

// A field is laid over the glyph with the same number, so their frames must be equal, and its
// highest value must be exactly the one listed in kEndValue.
TEST(WritingFields, MatchTheGlyphFramesAndEndAtTheirEndValues) {
    for (int n = 1; n <= 26; ++n) {
        SCOPED_TRACE("picture " + std::to_string(n));
        Image glyph = LoadPng(kAssets / "glyph" / (std::to_string(n) + ".png"));
        Image field = LoadPng(kAssets / "write" / (std::to_string(n) + ".png"));
        EXPECT_EQ(field.w, glyph.w);
        EXPECT_EQ(field.h, glyph.h);
        int maxValue = -1;
        for (int y = 0; y < field.h; ++y)
            for (int x = 0; x < field.w; ++x) {
                const uint8_t* p = field.At(x, y);
                // All three channels have to agree, because the field holds one value per pixel
                // and ValueRange reads just the red one.
                ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
                // Counts each pixel with any alpha, so a stray higher value on a faint edge would
                // show as well.
                if (p[3]) maxValue = std::max(maxValue, static_cast<int>(p[0]));
            }
        EXPECT_EQ(maxValue, kEndValue[static_cast<size_t>(n - 1)]);
    }
}

TEST(WritingFields, RevealTheStrokesInTeachersOrder) {
    // Earlier strokes have smaller values: the body of i, ü and j before their dots, the stem
    // of b, h and k before the rest, the stem of t before its bar.
    struct Case {
        // Picture number; the two regions that follow are chosen so that each holds ink of one
        // stroke group.
        int n;
        int ax0, ax1, ay0, ay1;  // region written first (columns as fractions of 100)
        int bx0, bx1, by0, by1;  // region written later
    };
    // Columns are percentages because the pictures differ in width, while rows are pixels because
    // the height is the same. For picture 4 the body is looked for in rows 66 to 129 and the dot
    // in rows 0 to 59, both across the full width.
    const Case cases[] = {
        {4, 0, 100, 66, 130, 0, 100, 0, 60},    {6, 0, 100, 66, 130, 0, 100, 0, 60},
        {18, 0, 100, 66, 130, 0, 100, 0, 60},   {7, 0, 100, 28, 60, 70, 100, 85, 105},
        {17, 0, 100, 28, 60, 70, 100, 85, 129}, {16, 0, 100, 28, 60, 60, 100, 110, 130},
        {12, 25, 50, 46, 66, 0, 12, 68, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("picture " + std::to_string(c.n));
        Image f = LoadPng(kAssets / "write" / (std::to_string(c.n) + ".png"));
        // Turns percentages into columns: 25 to 50 of a 120 wide field are columns 30 to 59, the
        // end being exclusive.
        Range first = ValueRange(f, c.ax0 * f.w / 100, c.ax1 * f.w / 100, c.ay0, c.ay1);
        Range later = ValueRange(f, c.bx0 * f.w / 100, c.bx1 * f.w / 100, c.by0, c.by1);
        // An empty region would give hi = -1 and lo = 256 and pass the comparison below, so both
        // must hold covered pixels first.
        ASSERT_GE(first.hi, 0);
        ASSERT_GE(later.hi, 0);
        // The highest value of the first region must lie below the lowest of the later one, so the
        // two may not overlap in time at all.
        EXPECT_LT(first.hi, later.lo);
    }
    // A one-stroke o grows steadily: its field uses the whole range from 0 to the end value.
    Image o = LoadPng(kAssets / "write" / "2.png");
    Range all = ValueRange(o, 0, o.w, 0, o.h);
    EXPECT_LE(all.lo, 5);
    EXPECT_EQ(all.hi, 170);
}

// Collects the names that the manifest, the letter files and the word files ask for. The set drops
// names that come from more than one of them, so each clip is loaded once.
TEST(SpeechClips, EveryManifestLineLetterToneAndWordHasAPlayableClip) {
    std::set<std::string> names;
    for (const std::string& n : ManifestNames(kSource / "assets" / "speech" / "manifest.txt"))
        names.insert(n);
    // Each letter needs five clips, tones 0 to 4, named by its id: letter 31 asks for 31-0 to
    // 31-4.
    for (const nlohmann::json& letter : ContentFiles("letterJson"))
        for (int tone = 0; tone <= 4; ++tone)
            names.insert(std::to_string(letter["id"].get<int>()) + "-" + std::to_string(tone));
    for (const nlohmann::json& word : ContentFiles("wordJson"))
        names.insert(word["audio"].get<std::string>());
    // Guards against sources that were hardly read, where the loop below would pass with little or
    // nothing to check.
    ASSERT_GT(names.size(), 300u);
    for (const std::string& n : names) {
        Clip c = LoadWav(kAssets / "audio" / (n + ".wav"));
        EXPECT_TRUE(c.ok) << n;
        EXPECT_GT(c.seconds, 0.1) << n;
    }
}

// Lists names the manifest test cannot derive from content files, so a prompt taken out of the
// manifest is still noticed here.
TEST(SpeechClips, EveryPromptPetNameAndPetVoiceTheScreensPlayExists) {
    std::vector<std::string> names = {"2/dusanbian", "2/xiefa", "2/sishen", "2/016", "2/018",
                                      "2/034",       "2/035",   "2/050",    "2/051", "2/b03"};
    // Gives 1/0 to 1/5, 2/028 to 2/033 and 2/021 to 2/026. A single "0" in front is enough because
    // the numbers have two digits.
    for (int t = 0; t <= 5; ++t) {
        names.push_back("1/" + std::to_string(t));
        names.push_back("2/0" + std::to_string(t + 28));
        names.push_back("2/0" + std::to_string(t + 21));
    }
    // Gives 2/shen1 to 2/shen4 and 2/012 to 2/015.
    for (int k = 1; k <= 4; ++k) {
        names.push_back("2/shen" + std::to_string(k));
        names.push_back("2/0" + std::to_string(k + 11));
    }
    for (int k = 36; k <= 49; ++k) names.push_back("2/0" + std::to_string(k));
    // The number is how many voice clips a kind has, counted from 0: duck with 3 asks for duck0,
    // duck1 and duck2.
    const std::pair<const char*, int> pets[] = {
        {"puppy", 5}, {"chicken", 5}, {"duck", 3}, {"cat", 6},   {"dog", 5},
        {"pony", 3},  {"pig", 2},     {"goat", 3}, {"sheep", 2}, {"cow", 1}};
    for (const auto& [kind, count] : pets) {
        names.push_back(std::string("petname/") + kind);
        for (int i = 0; i < count; ++i)
            names.push_back(std::string("pet/") + kind + "/" + kind + std::to_string(i));
    }
    for (const std::string& n : names)
        EXPECT_TRUE(LoadWav(kAssets / "audio" / (n + ".wav")).ok) << n;
}

TEST(SoundClips, EffectsAreShortAndMusicLoopsLastEightToSixteenSeconds) {
    const char* effects[] = {"click0", "click1", "click2",      "click3",  "click4",
                             "Gold",   "Win01",  "click_error", "readyTip"};
    for (const char* e : effects) {
        Clip c = LoadWav(kAssets / "audio" / "game" / (std::string(e) + ".wav"));
        // Checked on its own, since a missing effect has a length of 0 and would pass the limit
        // below.
        EXPECT_TRUE(c.ok) << e;
        EXPECT_LT(c.seconds, 1.5) << e;
    }
    Clip write = LoadWav(kAssets / "audio" / "game" / "write1.wav");
    // A clip that fails to load has 0 seconds and falls outside this range, so no separate check
    // is needed.
    EXPECT_NEAR(write.seconds, 0.5, 0.05);
    for (int n : {0, 1, 2, 7, 8, 9, 10, 11, 12}) {
        Clip c = LoadWav(kAssets / "audio" / "game" / ("bg" + std::to_string(n) + ".wav"));
        EXPECT_TRUE(c.ok) << n;
        EXPECT_GE(c.seconds, 8.0) << n;
        EXPECT_LE(c.seconds, 16.0) << n;
    }
}

// Builds a tiny set of one final, one initial and one word, with one complete manifest and three
// that each lack a single line. The checker must accept the first and name the absent sound for
// the others.
TEST(SpeechManifestCheck, AContentSoundMissingFromTheManifestFailsTheBuild) {
    Scratch s;
    s.Write("letters/99.json", R"({"letterType": 1, "id": 99, "letter": "a", "sprite": ["1"]})");
    s.Write("words/500.json",
            R"({"id": 500, "word": "八", "letter": ["99"], "audio": "word/500"})");
    // An initial is also spelled by its own short sound.
    s.Write("letters/98.json", R"({"letterType": 0, "id": 98, "letter": "b", "sprite": ["7"]})");
    std::string complete;
    for (int t = 0; t <= 4; ++t) {
        // The same syllable serves all five tones, as this test is about which names are present.
        complete += "99-" + std::to_string(t) + "\tcmn-latn-pinyin\ta1\n";
        complete += "98-" + std::to_string(t) + "\tcmn-latn-pinyin\tbo1\n";
    }
    // Written before the spell line is added, so that line is the one thing it lacks.
    fs::path noSpell = s.Write("no-spell.txt", complete + "word/500\tcmn-latn-pinyin\t八\n");
    complete += "spell/98\tcmn-latn-pinyin\tbo5\n";
    fs::path good = s.Write("good.txt", complete + "word/500\tcmn-latn-pinyin\t八\n");
    std::string withoutTone3 = complete;
    // Cuts from the start of "99-3" to the start of "98-3". The loop above writes those lines one
    // after the other, so exactly one line goes.
    withoutTone3.erase(withoutTone3.find("99-3"),
                       withoutTone3.find("98-3") - withoutTone3.find("99-3"));
    fs::path noTone = s.Write("no-tone.txt", withoutTone3 + "word/500\tcmn-latn-pinyin\t八\n");
    // Has the letters and the spelling but no line for the word.
    fs::path noWord = s.Write("no-word.txt", complete);
    auto check = [&](const fs::path& manifest) {
        return RunTool("speech_gen", {"--manifest", manifest.string(), "--letters",
                                      (s.Dir() / "letters").string(), "--words",
                                      (s.Dir() / "words").string(), "--check"});
    };
    // The second run, for the message, takes place only when the comparison fails.
    EXPECT_EQ(check(good).status, 0) << check(good).err;
    ToolRun r = check(noTone);
    EXPECT_NE(r.status, 0);
    // The message points to the content file that asks for the sound, since the manifest has no
    // line to point to.
    EXPECT_NE(r.err.find((s.Dir() / "letters" / "99.json").string() + ":1: sound 99-3 has no line"),
              std::string::npos)
        << r.err;
    r = check(noSpell);
    EXPECT_NE(r.err.find("98.json:1: sound spell/98 has no line"), std::string::npos) << r.err;
    r = check(noWord);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("500.json:1: sound word/500 has no line"), std::string::npos) << r.err;
}

TEST(SpeechManifestCheck, MalformedLinesAreRefusedWithFileLineAndReason) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"2/xiefa\tcmn-latn-pinyin", "expected name<TAB>voice<TAB>text"},
        {"../evil\tcmn-latn-pinyin\tba1", "is not a sound name"},
        {"2/x\ten\thello", "unknown voice 'en'"},
        {"2/x\tcmn-latn-pinyin\t", "is empty"},
        {"2/x\tcmn-latn-pinyin\tba1\t-w /tmp/x", "option '-w' is not one of"},
        {"2/x\tcmn-latn-pinyin\tba1\t-p 500", "option -p needs a number from 0 to 99"},
        {"1-1\tcmn-latn-pinyin\tbo1", "duplicate name 1-1 (first on line 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Scratch s;
        fs::path m = s.Write(
            "m.txt", std::string("# fixture\n1-1\tcmn-latn-pinyin\tbo1\n\n") + c.line + "\n");
        ToolRun r = RunTool("speech_gen", {"--manifest", m.string(), "--check"});
        EXPECT_NE(r.status, 0);
        // rfind from position 0 finds the text only at the very start, so no other output may come
        // before this message.
        EXPECT_EQ(r.err.rfind(m.string() + ":4: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST(SpeechManifestCheck, TextEspeakDoesNotReadAsMandarinIsRefused) {
    // A bare v is spelled as the letter, and the plain cmn voice reads characters as English.
    Scratch s;
    fs::path m = s.Write("m.txt",
                         "36-3\tcmn-latn-pinyin\tv3\n2/ok\tcmn-latn-pinyin\tyu3\n"
                         "2/en\tcmn\t小朋友\n");
    ToolRun r = Speak(m, kShipped, s.Dir() / "out");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(m.string() + ":1: espeak-ng voice cmn-latn-pinyin: 'v3' is read as 0"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(m.string() + ":3: espeak-ng voice cmn: '小朋友' is read as English"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find(":2:"), std::string::npos) << r.err;
    // The good line is rendered although the run as a whole fails, and the refused line leaves no
    // clip behind.
    EXPECT_TRUE(fs::exists(s.Dir() / "out" / "2" / "ok.wav"));
    EXPECT_FALSE(fs::exists(s.Dir() / "out" / "36-3.wav"));
}

TEST(SpeechToneCheck, ALetterClipThatDoesNotShowItsToneStopsTheBuildWithItsFigures) {
    // A shaping file whose second tone stays level: the letter clip in tone 2 must fail with
    // its name and measured figures, the others pass, and the failing clip is tried again.
    Scratch s;
    std::string shaping = ReadText(kShipped);
    const std::string rising = "tone\t35\t1.1\t0\t0:3 0.2:3 0.9:5 1:5";
    // If the shipped table changes, this fails with a plain reason; replace would throw when given
    // the npos that find returns.
    ASSERT_NE(shaping.find(rising), std::string::npos);
    shaping.replace(shaping.find(rising), rising.size(), "tone\t35\t1.1\t0\t0:4 1:4");
    fs::path flat = s.Write("flat.txt", shaping);
    std::string lines;
    for (int t = 0; t <= 4; ++t)
        lines +=
            "31-" + std::to_string(t) + "\tcmn-latn-pinyin\ta" + std::to_string(t ? t : 1) + "\n";
    fs::path m = s.Write("m.txt", lines);

    // The control run: the same manifest must pass with the shipped table, so the failure below
    // comes from the changed tone line.
    ToolRun good = Speak(m, kShipped, s.Dir() / "good");
    EXPECT_EQ(good.status, 0) << good.err;
    ToolRun bad = Speak(m, flat, s.Dir() / "bad");
    EXPECT_NE(bad.status, 0);
    // The text ends in "0." so that any measured rise below 1 matches without fixing the exact
    // figure.
    EXPECT_NE(bad.err.find(m.string() + ":3: 31-2 tone 2 rises 0."), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("semitones re 100 Hz over that part: "), std::string::npos);
    EXPECT_EQ(bad.err.find("31-1"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.err.find("31-4"), std::string::npos) << bad.err;
    // Nothing is cached for the failing clip: the next build fails the same way.
    ToolRun again = Speak(m, flat, s.Dir() / "bad");
    EXPECT_NE(again.err.find("31-2 tone 2 rises"), std::string::npos) << again.err;

    // The same clip in tone 3 is the longest of the letter's four.
    double t1 = LoadWav(s.Dir() / "good" / "31-1.wav").seconds;
    double t3 = LoadWav(s.Dir() / "good" / "31-3.wav").seconds;
    // Longer by more than 15%, so a difference that is merely rounding does not pass.
    EXPECT_GT(t3, t1 * 1.15);
}

TEST(SpeechToneCheck, ATone1ThatMovesATone3ThatIsShortAndATone4ThatStaysStopTheBuild) {
    // Each case spoils one tone of the shipped shaping; that letter clip alone must fail.
    const struct {
        // The tone to spoil, the line as shipped, its replacement, and the start of the message
        // expected for that tone's clip.
        int tone;
        const char* shipped;
        const char* spoiled;
        const char* message;
    } cases[] = {
        {1, "tone\t55\t1.0\t0\t0:5 1:5", "tone\t55\t1.0\t0\t0:5 1:2", "31-1 tone 1 moves "},
        {3, "tone\t214\t1.6\t0\t", "tone\t214\t0.7\t0\t", "31-3 tone 3 is not the longest"},
        {4, "tone\t51\t1.0\t0\t0:5 0.1:5 0.9:1 1:1", "tone\t51\t1.0\t0\t0:4 1:4",
         "31-4 tone 4 falls "},
    };
    std::string lines;
    for (int t = 0; t <= 4; ++t)
        lines +=
            "31-" + std::to_string(t) + "\tcmn-latn-pinyin\ta" + std::to_string(t ? t : 1) + "\n";
    for (const auto& c : cases) {
        SCOPED_TRACE("tone " + std::to_string(c.tone));
        // A fresh folder for each case keeps the clips of one shaping table away from the next.
        Scratch s;
        std::string shaping = ReadText(kShipped);
        ASSERT_NE(shaping.find(c.shipped), std::string::npos);
        shaping.replace(shaping.find(c.shipped), std::string(c.shipped).size(), c.spoiled);
        if (c.tone == 3) {
            // A letter clip is also held to its least length in tone 3: shorten that too.
            const std::string held = "single\t2\t0.47\t0.62";
            // Like the check above, this ties the test to the exact text of the shipped table, so
            // an edit there has to be repeated here.
            ASSERT_NE(shaping.find(held), std::string::npos);
            shaping.replace(shaping.find(held), held.size(), "single\t2\t0.47\t0.2");
        }
        fs::path m = s.Write("m.txt", lines);
        ToolRun bad = Speak(m, s.Write("spoiled.txt", shaping), s.Dir() / "out");
        EXPECT_NE(bad.status, 0);
        const std::string line = m.string() + ":" + std::to_string(c.tone + 1) + ": ";
        EXPECT_NE(bad.err.find(line + c.message), std::string::npos) << bad.err;
        // The other three tones must not be mentioned, which shows that the change spoiled one
        // clip alone. The blank after the number matches the form of the messages above.
        for (int other = 1; other <= 4; ++other) {
            if (other == c.tone) continue;
            EXPECT_EQ(bad.err.find("31-" + std::to_string(other) + " "), std::string::npos)
                << bad.err;
        }
    }
}

// The word files give the expected tone as pitch, and the manifest gives the characters to speak.
// Only with the word folder passed to Speak can the two be compared.
TEST(SpeechToneCheck, AWordClipSpokenInAnotherToneThanItsWordsStopsTheBuild) {
    Scratch s;
    // The right case: 八 is spoken in tone 1, as its pitch says, so it must not appear in the
    // output.
    s.Write("words/500.json", R"({"id": 500, "word": "八", "letter": ["1"], "audio": "word/500",
                                  "pitch": 1})");
    // The wrong case: 爸 is spoken in the falling tone, 51 in Chao digits, while its pitch claims
    // tone 2.
    s.Write("words/501.json", R"({"id": 501, "word": "爸", "letter": ["1"], "audio": "word/501",
                                  "pitch": 2})");
    fs::path m = s.Write("m.txt", "word/500\tcmn-latn-pinyin\t八\nword/501\tcmn-latn-pinyin\t爸\n");
    ToolRun r = Speak(m, kShipped, s.Dir() / "out", s.Dir() / "words");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(m.string() + ":2: word/501 is spoken in the tone 51, not tone 2"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("word/500"), std::string::npos) << r.err;
}

TEST(SpeechToneCheck, ARecordedClipTakesThePlaceOfTheGeneratedOneByName) {
    Scratch s;
    fs::path m = s.Write("m.txt", "31-1\tcmn-latn-pinyin\ta1\n");
    // Fatal, because the rest of the test copies the clip this run writes.
    ASSERT_EQ(Speak(m, kShipped, s.Dir() / "gen").status, 0);
    // The generated clip stands in for a native speaker's recording, renamed.
    fs::create_directories(s.Dir() / "recorded");
    fs::copy_file(s.Dir() / "gen" / "31-1.wav", s.Dir() / "recorded" / "a1.wav");
    // The path in a recorded line is relative to the manifest's own folder, here the scratch
    // folder.
    fs::path rec = s.Write("rec.txt", "2/a\trecorded\trecorded/a1.wav\n");
    ToolRun r = Speak(rec, kShipped, s.Dir() / "out");
    EXPECT_EQ(r.status, 0) << r.err;
    // The name and folder differ, so the length is what shows that the recording was used.
    EXPECT_NEAR(LoadWav(s.Dir() / "out" / "2" / "a.wav").seconds,
                LoadWav(s.Dir() / "gen" / "31-1.wav").seconds, 0.05);

    // A path that climbs out of the folder, a recording that is not there, and a voice option on a
    // line that is not synthesised must each be refused.
    for (const char* line : {"2/a\trecorded\t../a1.wav", "2/a\trecorded\trecorded/none.wav",
                             "2/a\trecorded\trecorded/a1.wav\t-p 50"}) {
        SCOPED_TRACE(line);
        fs::path bad = s.Write("bad.txt", std::string(line) + "\n");
        ToolRun b = Speak(bad, kShipped, s.Dir() / "out2");
        EXPECT_NE(b.status, 0);
        EXPECT_EQ(b.err.rfind(bad.string() + ":1: ", 0), 0u) << b.err;
    }
}

TEST(SpeechToneCheck, MalformedShapingLinesAreRefusedWithFileLineAndReason) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // Each line is wrong in one way. In the third, the time 0.2 comes after 0.5, so well-formed
    // pairs are refused too when their times go backwards.
    const Case cases[] = {
        {"range\t300\t200", "high end above its low end"},
        {"tone\t35\t1\t0\t0:3 0.5:x", "is not TIME:LEVEL"},
        {"tone\t35\t1\t0\t0.5:3 0.2:5", "is not TIME:LEVEL"},
        {"tone\tab\t1\t0\t0:3 1:5", "is not Chao digits"},
        {"variant\t../f2", "is not an espeak-ng variant name"},
        {"gap\tword\t0.1", "a gap is syllable or pause"},
        {"check\tloud\t3", "unknown check 'loud'"},
        {"speed\t2", "unknown setting 'speed'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Scratch s;
        // The bad line follows the complete shipped table, so nothing else in the file is a reason
        // to refuse it.
        fs::path shaping = s.Write("tones.txt", ReadText(kShipped) + c.line + "\n");
        fs::path m = s.Write("m.txt", "31-1\tcmn-latn-pinyin\ta1\n");
        ToolRun r = Speak(m, shaping, s.Dir() / "out");
        EXPECT_NE(r.status, 0);
        // Only the file is compared, since the line number depends on how long the shipped table
        // is.
        EXPECT_EQ(r.err.rfind(shaping.string() + ":", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST(StrokeSourceCheck, MalformedLinesAreRefusedWithFileLineAndReason) {
    const std::string font = "/usr/share/fonts/truetype/andika/Andika-Regular.ttf";
    std::ifstream in(kSource / "assets" / "strokes" / "strokes.txt");
    std::stringstream real;
    real << in.rdbuf();
    struct Case {
        std::string text;
        // The start of the message after the file name. It is just ":" where the bad line is
        // appended, as its number then depends on the length of the real table.
        std::string where;
        const char* reason;
    };
    const Case cases[] = {
        {"27\ta\t1,2\n" + real.str(), ":1: ", "picture must be a number from 1 to 26"},
        {"7\tp\t10,20 10,40\n" + real.str(), ":1: ", "picture 7 is 'b', not 'p'"},
        {"1\ta\t10,20 ten,40\n" + real.str(), ":1: ", "point 'ten,40' is not x,y"},
        {"1\ta\n" + real.str(), ":1: ", "expected: picture letter x,y"},
        {real.str() + "1\ta\t10,20 10,40\n", ":", "picture 1 continues after other pictures"},
        {"1\ta\t10,20 10,400\n" + real.str(), ":1: ", "lies outside the frame of picture 1"},
        {"4\ti\t17,67 17,128\n", ":1: ", "picture 1 (a) has no strokes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Scratch s;
        fs::path src = s.Write("strokes.txt", c.text);
        ToolRun r = RunTool("reveal_gen", {"--font", font, "--strokes", src.string(), "--out",
                                           (s.Dir() / "out").string()});
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err.rfind(src.string() + c.where, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST(EffectSourceCheck, MalformedLinesAreRefusedWithFileLineAndReason) {
    const std::string eight = "C4 D4 E4 G4 A4 G4 E4 D4 C4 . . . - - - -";  // 16 steps
    struct Case {
        std::string line;
        const char* reason;
    };
    // With 16 steps, a beat of 0.2 lasts 3.2 seconds, too short for a loop, while 0.5 gives 8 and
    // leaves the other mistake as the reason. The H4 case drops the first six characters, "C4 D4
    // ", and puts two notes back, so the step count stays 16. The second voice in the two-line
    // case has a single step.
    const Case cases[] = {
        {"sound\tgame/x\tsynth 0.1 sine 440", "starts with effect or music"},
        {"effect\tgame/x\tfade 0.1", "an effect starts with the synth effect"},
        {"effect\tgame/x\tsynth 0.1 sine 440 noiseprof", "noiseprof is not allowed"},
        {"effect\tgame/x\tsynth 0.1 sine 440 > /tmp/x", "'>' is not a plain sox argument"},
        {"music\tgame/bg\t0.2\tsine\t-6\t" + eight, "lasts 3.2"},
        {"music\tgame/bg\t0.5\tsine\t-6\tC4 H4 " + eight.substr(6), "'H4' is not a note"},
        {"music\tgame/bg\t0.5\tbell\t-6\t" + eight, "unknown wave 'bell'"},
        {"music\tgame/bg\t0.5\tsine\t-6\t" + eight + "\nmusic\tgame/bg\t0.5\tsine\t-6\tC3",
         "every voice of game/bg needs the beat and step count"},
        {"effect\tgame/click0\tsynth 0.1 sine 440", "duplicate name game/click0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Scratch s;
        fs::path src = s.Write(
            "effects.txt", "# fixture\neffect\tgame/click0\tsynth 0.05 sine 900\n" + c.line + "\n");
        ToolRun r = RunTool("sound_gen", {"--source", src.string(), "--check"});
        EXPECT_NE(r.status, 0);
        // The line number is left open because one case spans two lines; the reason is checked
        // separately.
        EXPECT_EQ(r.err.rfind(src.string() + ":", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}
