// Checks the generated art in the build tree (UI pictures, drag-game pictures, pet looks)
// and that the art generator refuses malformed art tables with file:line: reason.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads generated PNGs back through SDL into plain RGBA rows and checks them pixel by pixel:
// sizes, coverage, how far two pictures differ, contrast and seams. The picture tests share one
// loader and one difference measure, and they check that a picture loaded before reading its
// pixels. The second half works on the generator instead. A fixture copies the art tables to a
// temporary folder, changes one line, runs art_gen through the shell and compares its exit status,
// message and output folder with what the change should cause.
const fs::path kSource = PP_SOURCE_DIR;
const fs::path kBinary = PP_BINARY_DIR;
// Must stay below kBinary, because objects of one source file are initialised in the order they
// are defined.
const fs::path kAssets = kBinary / "assets";

// The stems of the pet picture names. Tests fill vectors in this order, so an index into such a
// vector is also an index here.
const char* const kKinds[] = {"puppy", "chicken", "duck", "cat", "dog",
                              "pony",  "pig",     "goat", "sheep", "cow"};

// Pads to two digits as the picture files are named: 7 gives "07" and 18 gives "18".
std::string Two(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// A picture read back from a generated PNG as straight RGBA rows.
struct Picture {
    // Both stay 0 when loading fails, which is what Loaded() tests.
    int w = 0, h = 0;
    // Taken from the file's own pixel format; after the conversion to RGBA each picture would
    // appear to have alpha.
    bool hadAlpha = false;
    std::vector<uint8_t> px;

    bool Loaded() const { return w > 0; }
    // Needs x and y inside the frame. In a 360 wide picture, pixel (10, 2) starts at byte (2 * 360
    // + 10) * 4 = 2920.
    const uint8_t* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    // Half coverage is the limit, so the faint outer pixels of a smoothed edge do not count.
    bool Opaque(int x, int y) const { return At(x, y)[3] >= 128; }
    int OpaqueCount() const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += Opaque(x, y) ? 1 : 0;
        return n;
    }
};

// Reports no failure itself: a missing or unreadable file gives an empty Picture, and the caller
// has to check Loaded().
Picture Load(const std::string& resource) {
    Picture p;
    fs::path file = kAssets / (resource + ".png");
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) return p;
    p.hadAlpha = raw->format->Amask != 0;
    // RGBA32 means the byte order R, G, B, A in memory on every platform, so index 3 is alpha
    // whatever format the file had.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return p;
    p.w = s->w;
    p.h = s->h;
    p.px.resize(static_cast<size_t>(p.w) * p.h * 4);
    // Rows are copied one at a time because the surface's pitch may be longer than w * 4 bytes,
    // while px has no padding.
    for (int y = 0; y < p.h; ++y)
        std::copy_n(static_cast<const uint8_t*>(s->pixels) + y * s->pitch, p.w * 4,
                    &p.px[static_cast<size_t>(y) * p.w * 4]);
    SDL_FreeSurface(s);
    return p;
}

// Share of pixels whose colour or alpha differs noticeably between two same-sized pictures.
double DifferentShare(const Picture& a, const Picture& b) {
    // Both pictures must be loaded and b at least as large as a, since a's size alone drives the
    // loops and the division below.
    int n = 0;
    for (int y = 0; y < a.h; ++y) {
        for (int x = 0; x < a.w; ++x) {
            const uint8_t *p = a.At(x, y), *q = b.At(x, y);
            int d = 0;
            // Colours are weighted by alpha first, so two fully transparent pixels are equal
            // whatever colour they hide. Alpha is weighted by itself: on black, alpha 80 against 0
            // gives 80 * 80 / 255 = 25 and counts, while alpha 60 gives 14 and does not.
            for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(p[c] * p[3] / 255 - q[c] * q[3] / 255));
            n += d > 24 ? 1 : 0;
        }
    }
    return static_cast<double>(n) / (a.w * a.h);
}

// The resource is a path below the assets folder without ".png", the form Load takes; the size is
// in pixels.
struct Expected {
    std::string resource;
    int w, h;
};

// Every picture the screens ask for, with the size its layout is made for.
std::vector<Expected> ExpectedPictures() {
    // The sizes are written out by hand, so a change of a picture's size in the generator needs
    // the same change here.
    std::vector<Expected> list;
    for (const char* c : {"green", "orange", "blue", "pink", "yellow"})
        list.push_back({std::string("ui/button/") + c, 320, 180});
    list.push_back({"ui/button/round", 180, 180});
    list.push_back({"ui/panel/light", 640, 440});
    list.push_back({"ui/panel/dark", 640, 440});
    list.push_back({"ui/star", 128, 128});
    list.push_back({"ui/learnTip", 200, 200});
    // These tiles count from 0 without padding, unlike the fruit and treat pictures, which count
    // from 1 with two digits.
    for (int i = 0; i < 6; ++i) list.push_back({"ui/lineBg/" + std::to_string(i), 260, 220});
    list.push_back({"ui/back", 128, 128});
    list.push_back({"ui/home", 128, 128});
    list.push_back({"ui/lock", 96, 96});
    // A fruit and its eyes have the same frame, which lets the eyes be laid over the fruit without
    // an offset.
    for (int i = 1; i <= 18; ++i) {
        list.push_back({"ui/item/fruitx_icon_" + Two(i), 220, 220});
        list.push_back({"ui/eye/fruitx_icon_y_" + Two(i), 220, 220});
    }
    for (int i = 1; i <= 6; ++i) list.push_back({"ui/item2/xcw_icon_" + Two(i), 220, 220});
    list.push_back({"ui/eater/body", 420, 360});
    list.push_back({"ui/eater/tongue", 64, 40});
    list.push_back({"ui/eater/tip", 80, 80});
    list.push_back({"ui/zoo/slot", 200, 370});
    list.push_back({"ui/zoo/slotChosen", 200, 370});
    list.push_back({"ui/zoo/turntable", 560, 180});
    list.push_back({"ui/zoo/up", 120, 120});
    list.push_back({"ui/zoo/heart", 120, 120});
    // The level is put straight after "_0", giving "puppy_05" for instance, so this naming holds
    // for levels of one digit.
    for (const char* kind : kKinds)
        for (int level = 1; level <= 5; ++level)
            list.push_back({std::string("chibi_pets_pack/Textures/") + kind + "_0" + std::to_string(level),
                            360, 360});
    list.push_back({"pets/shadow", 280, 100});
    return list;
}

// WCAG relative luminance of an 8-bit sRGB colour.
double Luminance(double r, double g, double b) {
    // Undoes the sRGB curve for one channel. Values up to 10 take the straight part (10 / 255 =
    // 0.0392); 128 takes the power and gives about 0.216.
    auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white has luminance 1 and black 0.
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

}  // namespace

// The trace names the picture in each failure. A picture that does not load ends the whole test,
// while a wrong size or a missing alpha channel is noted and the loop goes on.
TEST(ArtAssets, EveryPictureExistsWithItsSizeAndIsNotBlank) {
    for (const Expected& e : ExpectedPictures()) {
        SCOPED_TRACE(e.resource);
        Picture p = Load(e.resource);
        ASSERT_TRUE(p.Loaded()) << "missing or unreadable";
        EXPECT_TRUE(p.hadAlpha) << "stored without an alpha channel";
        EXPECT_EQ(p.w, e.w);
        EXPECT_EQ(p.h, e.h);
        // At least 1% of the frame is opaque: a picture, not a stray speck.
        EXPECT_GE(p.OpaqueCount(), p.w * p.h / 100);
    }
}

// Compares the five looks of each kind with one another, then the plain looks of the different
// kinds. Index 0 of looks is level 1, hence the + 1 in the messages.
TEST(ArtAssets, PetLooksDifferByLevelAndKeepTheAnimalInPlace) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        std::vector<Picture> looks;
        for (int level = 1; level <= 5; ++level)
            looks.push_back(Load(std::string("chibi_pets_pack/Textures/") + kind + "_0" + std::to_string(level)));
        // Has to come before the comparisons, which read pixels without checking that there are
        // any.
        for (const Picture& p : looks) ASSERT_TRUE(p.Loaded());
        for (size_t a = 0; a < looks.size(); ++a) {
            for (size_t b = a + 1; b < looks.size(); ++b) {
                // The dressing must be visible at a glance: well over a sliver of the frame.
                EXPECT_GT(DifferentShare(looks[a], looks[b]), 0.01)
                    << "levels " << a + 1 << " and " << b + 1 << " look alike";
            }
        }
        // An upgrade dresses the same animal: whatever the plain look shows stays covered
        // in every finer look, so the pet neither moves nor shrinks.
        for (size_t level = 1; level < looks.size(); ++level) {
            // Counts the opaque pixels of the plain look and how many of those are opaque in the
            // finer look too. Pixels that the dressing adds outside the animal do not matter.
            int kept = 0, plain = 0;
            for (int y = 0; y < looks[0].h; ++y) {
                for (int x = 0; x < looks[0].w; ++x) {
                    if (!looks[0].Opaque(x, y)) continue;
                    ++plain;
                    kept += looks[level].Opaque(x, y) ? 1 : 0;
                }
            }
            // One percent may be lost, which leaves room for changed edge pixels: of 40000 plain
            // pixels at least 39600 must stay covered.
            EXPECT_GE(kept, plain * 99 / 100) << "level " << level + 1;
        }
    }
    // Different kinds are different animals.
    std::vector<Picture> plain;
    for (const char* kind : kKinds) plain.push_back(Load(std::string("chibi_pets_pack/Textures/") + kind + "_01"));
    // Ten kinds make 45 pairs. The limit is five times the one between levels, since another
    // animal has to differ more than another dressing of the same one.
    for (size_t a = 0; a < plain.size(); ++a)
        for (size_t b = a + 1; b < plain.size(); ++b)
            EXPECT_GT(DifferentShare(plain[a], plain[b]), 0.05) << kKinds[a] << " and " << kKinds[b] << " look alike";
}

// Lays each eye picture over the fruit of the same number and counts where the opaque pixels meet.
TEST(ArtAssets, FruitEyesSitOnTheirFruit) {
    for (int i = 1; i <= 18; ++i) {
        SCOPED_TRACE("fruit " + Two(i));
        Picture fruit = Load("ui/item/fruitx_icon_" + Two(i));
        Picture eyes = Load("ui/eye/fruitx_icon_y_" + Two(i));
        ASSERT_TRUE(fruit.Loaded() && eyes.Loaded());
        // The loops below use one x and y for both pictures, so the frames must agree before a
        // pixel is read.
        ASSERT_EQ(fruit.w, eyes.w);
        ASSERT_EQ(fruit.h, eyes.h);
        int eyePixels = 0, onFruit = 0;
        for (int y = 0; y < eyes.h; ++y) {
            for (int x = 0; x < eyes.w; ++x) {
                if (!eyes.Opaque(x, y)) continue;
                ++eyePixels;
                onFruit += fruit.Opaque(x, y) ? 1 : 0;
            }
        }
        // Two real eyes, not dots, and nearly all of them on the fruit.
        EXPECT_GE(eyePixels, 400);
        // With 1000 eye pixels at least 970 must lie on the fruit; the rest may stick out over its
        // edge.
        EXPECT_GE(onFruit, eyePixels * 97 / 100);
        // The eyes leave the fruit recognisable: they cover under a fifth of it.
        EXPECT_LT(eyePixels, fruit.OpaqueCount() / 5);
    }
}

// Fruits and treats share one list, so a fruit is also compared with each treat: 24 pictures make
// 276 pairs. The names are kept for the failure message.
TEST(ArtAssets, FoodPicturesAreAllDifferent) {
    std::vector<std::pair<std::string, Picture>> items;
    for (int i = 1; i <= 18; ++i) items.push_back({"fruit " + Two(i), Load("ui/item/fruitx_icon_" + Two(i))});
    for (int i = 1; i <= 6; ++i) items.push_back({"treat " + Two(i), Load("ui/item2/xcw_icon_" + Two(i))});
    for (auto& [name, p] : items) ASSERT_TRUE(p.Loaded()) << name;
    for (size_t a = 0; a < items.size(); ++a)
        for (size_t b = a + 1; b < items.size(); ++b)
            EXPECT_GT(DifferentShare(items[a].second, items[b].second), 0.05)
                << items[a].first << " and " << items[b].first << " look alike";
}

// Checks two things of the six tiles: that any two of them can be told apart, and that the learned
// letter's yellow stays readable on each.
TEST(ArtAssets, LetterChartTilesProgressAndKeepYellowLettersReadable) {
    std::vector<Picture> tiles;
    for (int i = 0; i < 6; ++i) tiles.push_back(Load("ui/lineBg/" + std::to_string(i)));
    for (const Picture& t : tiles) ASSERT_TRUE(t.Loaded());
    for (size_t a = 0; a < tiles.size(); ++a)
        for (size_t b = a + 1; b < tiles.size(); ++b)
            EXPECT_GT(DifferentShare(tiles[a], tiles[b]), 0.01) << "tiles " << a << " and " << b;

    // Learned letters are drawn in (255, 226, 105) over the middle of the tile; every pixel
    // there must give that yellow a contrast of at least 4.5:1.
    const double letter = Luminance(255, 226, 105);
    for (size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE("tile " + std::to_string(i));
        const Picture& t = tiles[i];
        // Starts above any possible contrast, so the first pixel replaces it and the lowest value
        // is left at the end.
        double worst = 1e9;
        // The middle 40% in both directions: for a 260 by 220 tile, rows 66 to 153 and columns 78
        // to 181.
        for (int y = t.h * 3 / 10; y < t.h * 7 / 10; ++y) {
            for (int x = t.w * 3 / 10; x < t.w * 7 / 10; ++x) {
                const uint8_t* p = t.At(x, y);
                // Luminance takes no alpha, so the contrast below means something only where the
                // tile is fully opaque.
                ASSERT_EQ(p[3], 255) << "the letter's backdrop has a hole at " << x << "," << y;
                // WCAG contrast with the letter as the lighter colour; a backdrop lighter than the
                // letter gives a value below 1 and fails. The yellow has luminance of about 0.767,
                // so 4.5 allows the backdrop about 0.13 at most.
                worst = std::min(worst, (letter + 0.05) / (Luminance(p[0], p[1], p[2]) + 0.05));
            }
        }
        EXPECT_GE(worst, 4.5);
    }
}

TEST(ArtAssets, TongueStretchesWithoutSeams) {
    // The eater's tongue is stretched along its width, so every column must be the same.
    Picture t = Load("ui/eater/tongue");
    ASSERT_TRUE(t.Loaded());
    // Each column is compared with column 0 and not with its neighbour, so a slow drift across the
    // width cannot hide in small steps. A difference of 2 per channel is let through.
    for (int x = 1; x < t.w; ++x)
        for (int y = 0; y < t.h; ++y)
            for (int c = 0; c < 4; ++c)
                ASSERT_LE(std::abs(t.At(x, y)[c] - t.At(0, y)[c]), 2) << "column " << x << " row " << y;
}

namespace {

// Copies of the committed art tables in a scratch folder, one of them spoiled.
class ArtTables : public ::testing::Test {
protected:
    // Clears what an earlier run may have left before it copies, because copy_file fails on a file
    // that exists. The process id keeps test processes running at the same time apart.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pp_art_test_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tables");
        // Copies are used so that Spoil can rewrite a table without touching the source tree.
        for (const char* name : {"fruits.txt", "treats.txt", "pets.txt", "words.txt"})
            fs::copy_file(kSource / "assets" / "art" / name, dir_ / "tables" / name);
    }
    // The error_code form does not throw, and removing a folder that is already gone is no error,
    // so a second call does no harm.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Rewrites the data line whose first field is key (or drops it when edit returns
    // nothing) and returns its line number.
    int Spoil(const std::string& table, const std::string& key,
              const std::function<std::string(const std::string&)>& edit) {
        fs::path file = dir_ / "tables" / table;
        std::ifstream in(file);
        std::ostringstream out;
        std::string line;
        // Lines count from 1, so a hit of 0 is free to mean that the key was not found.
        int number = 0, hit = 0;
        while (std::getline(in, line)) {
            ++number;
            // The tab after the key makes it match a whole first field, and rfind from position 0
            // looks at the start of the line alone. Once hit is set, later lines with the same key
            // pass unchanged.
            if (!hit && line.rfind(key + "\t", 0) == 0) {
                hit = number;
                line = edit(line);
                // A dropped line was already counted, so the returned number is its place in the
                // table before the edit.
                if (line.empty()) continue;
            }
            out << line << "\n";
        }
        // Closed first because the next statement empties and rewrites the same file.
        in.close();
        // The unnamed stream is destroyed at the end of the statement, so the text is on file
        // before the generator is started.
        std::ofstream(file, std::ios::trunc) << out.str();
        return hit;
    }

    // Counts the table as it now stands, after any Spoil.
    int LineCount(const std::string& table) {
        std::ifstream in(dir_ / "tables" / table);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) ++n;
        return n;
    }

    // Runs the generator on the tables; returns its exit status and keeps what it said.
    int Run() {
        // The single quotes keep a path with spaces in one piece. Stderr is redirected after
        // stdout so that both end up in said.txt.
        std::string cmd = "'" + (kBinary / "tools" / "art" / "art_gen").string() + "' --sources '" +
                          (dir_ / "tables").string() + "' --words '" +
                          (kSource / "assets" / "wordJson").string() + "' --out '" +
                          (dir_ / "out").string() +
                          "' > '" + (dir_ / "said.txt").string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        std::ifstream in(dir_ / "said.txt");
        std::ostringstream text;
        text << in.rdbuf();
        said_ = text.str();
        // Anything but a normal exit becomes -1, which cannot pass for the expected status 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A missing output folder and an empty one both count as nothing written.
    bool WroteAnything() const { return fs::exists(dir_ / "out") && !fs::is_empty(dir_ / "out"); }

    fs::path dir_;
    std::string said_;
};

// Changes the first match only and returns s unchanged when there is none. Tabs in from tie it to
// a whole field: "\t110\t" does not match inside "1100".
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

}  // namespace

TEST_F(ArtTables, EachFaultStopsTheGeneratorAtItsLine) {
    // The edit turns the good line into the faulty one, and reason is a part of the message the
    // generator must give.
    struct Case {
        const char* what;
        const char* table;
        const char* key;
        std::function<std::string(const std::string&)> edit;
        const char* reason;
    };
    // Each edit keeps the rest of the line valid, so one reason applies. Turning treat 06 into a
    // second 05, for example, leaves 06 missing as well, but the message must name the repeated
    // line.
    const Case cases[] = {
        {"a missing field", "fruits.txt", "03", [](const std::string& l) { return l.substr(0, l.rfind('\t')); },
         "expected 5 fields"},
        {"a word for a number", "fruits.txt", "05", [](const std::string& l) { return l.substr(0, l.rfind('\t')) + "\tbig"; },
         "eye height \"big\" is not a number"},
        {"eyes off the picture", "fruits.txt", "07",
         [](const std::string& l) { return Replace(l, "\t110\t", "\t215\t"); }, "eye x 215 is outside"},
        {"a glyph the font lacks", "treats.txt", "04", [](const std::string&) { return std::string("04\tU+0041"); },
         "emoji U+0041 is not in the emoji font"},
        {"a malformed code point", "treats.txt", "02", [](const std::string&) { return std::string("02\t1F9C1"); },
         "is not a code point"},
        {"a picture listed twice", "treats.txt", "06", [](const std::string&) { return std::string("05\tU+1F36D"); },
         "treat 05 is listed twice"},
        {"a picture number out of range", "fruits.txt", "18",
         [](const std::string& l) { return Replace(l, "18", "19"); }, "is not two digits from 01 to 18"},
        {"an unknown kind", "pets.txt", "goat", [](const std::string& l) { return Replace(l, "goat", "dragon"); },
         "unknown pet kind \"dragon\""},
        {"a cape layer that is neither", "pets.txt", "duck",
         [](const std::string& l) { return Replace(l, "\tover", "\tabove"); },
         "cape layer \"above\" is neither over nor behind"},
        {"a picture for no word", "words.txt", "256",
         [](const std::string& l) { return Replace(l, "256", "999"); },
         "word \"999\" is not a word id of"},
        {"a picture for another word", "words.txt", "256",
         [](const std::string& l) { return Replace(l, "鱼", "马"); }, "word 256 is \"鱼\", not \"马\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called by hand so that each case starts from fresh copies, without the previous case's
        // change. If the assertion below ends the test early, the fixture's own TearDown still
        // clears the folder.
        SetUp();
        int line = Spoil(c.table, c.key, c.edit);
        // Without this check a key that has left the table would run the generator on an unchanged
        // copy.
        ASSERT_GT(line, 0) << "no line " << c.key << " in " << c.table;
        EXPECT_EQ(Run(), 1);
        std::string where = std::string(c.table) + ":" + std::to_string(line) + ": ";
        EXPECT_NE(said_.find(where), std::string::npos) << said_;
        EXPECT_NE(said_.find(c.reason), std::string::npos) << said_;
        EXPECT_FALSE(WroteAnything()) << "pictures were written from a faulty table";
        TearDown();
    }
}

TEST_F(ArtTables, AMissingEntryIsReportedAtTheEndOfItsTable) {
    // An empty result makes Spoil drop the line. Its old number is not used, as the missing kind
    // is reported elsewhere.
    Spoil("pets.txt", "cow", [](const std::string&) { return std::string(); });
    // Counted after the drop, because the expected message points to the last line of the
    // shortened table.
    int last = LineCount("pets.txt");
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(said_.find("pets.txt:" + std::to_string(last) + ": pet kind cow is missing"), std::string::npos)
        << said_;
    EXPECT_FALSE(WroteAnything());
}
