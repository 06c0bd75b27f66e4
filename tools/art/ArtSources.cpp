// Parsing and checking the art tables in assets/art.
#include "tools/art/ArtSources.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/ToolSupport.h"

namespace art {

namespace {

using tools::SourceError;

// Reads the table's data lines (comments and blank lines dropped) and checks their width.
struct Table {
    std::string file;
    // Number of the last line read, counting comments and blank lines; it stays 0 for an empty
    // file.
    int lastLine = 0;
    // rows and fields run in parallel: index r is the same data line in both, so rows[r].number
    // places a fault found in fields[r].
    std::vector<tools::SourceLine> rows;
    std::vector<std::vector<std::string>> fields;
};

// Fields are split on whitespace and their count must match exactly, so a field cannot contain a
// space, and a remark placed after the data counts as extra fields. layout only words the error.
Table ReadTable(const std::filesystem::path& path, size_t columns, const char* layout) {
    Table t;
    t.file = path.string();
    for (tools::SourceLine& line : tools::ReadLines(path)) {
        // Set before the skip, so a table that ends in comments still reports its true last line.
        t.lastLine = line.number;
        if (tools::IsCommentOrBlank(line.text)) continue;
        std::vector<std::string> f = tools::SplitWhitespace(line.text);
        if (f.size() != columns) {
            throw SourceError(t.file, line.number,
                              "expected " + std::to_string(columns) + " fields (" + layout +
                                  "), found " + std::to_string(f.size()));
        }
        t.rows.push_back(line);
        t.fields.push_back(std::move(f));
    }
    return t;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Both limits are allowed values. The check runs on the parsed double, before the result is
// narrowed to float, and the error quotes the text as the table has it.
float Number(const Table& t, size_t row, size_t col, const char* what, float lo, float hi) {
    const std::string& text = t.fields[row][col];
    double v = 0;
    if (!tools::ParseDouble(text, v))
        throw SourceError(t.file, t.rows[row].number, std::string(what) + " " + Quote(text) +
                                                          " is not a number");
    if (v < lo || v > hi) {
        std::ostringstream why;
        why << what << " " << text << " is outside " << lo << " to " << hi;
        throw SourceError(t.file, t.rows[row].number, why.str());
    }
    return static_cast<float>(v);
}

// A picture number written with two digits, 01 to count.
int PictureNumber(const Table& t, size_t row, int count) {
    const std::string& text = t.fields[row][0];
    long n = 0;
    // The length test insists on the leading zero because Seen works on the raw text and
    // RequireAll looks for keys such as "07"; a plain "7" fails here, on its own line.
    if (text.size() != 2 || !tools::ParseInt(text, n) || n < 1 || n > count) {
        char range[16];
        std::snprintf(range, sizeof range, "%02d", count);
        throw SourceError(t.file, t.rows[row].number,
                          "picture number " + Quote(text) + " is not two digits from 01 to " + range);
    }
    return static_cast<int>(n);
}

char32_t Emoji(const Table& t, size_t row, size_t col, const GlyphCheck& has) {
    const std::string& text = t.fields[row][col];
    // Six to eight characters leave four to six hex digits after "U+". The length is tested first,
    // so text[0] and text[1] exist when they are read.
    bool shaped = text.size() >= 6 && text.size() <= 8 && (text[0] == 'U' || text[0] == 'u') &&
                  text[1] == '+';
    unsigned long cp = 0;
    if (shaped) {
        for (size_t i = 2; i < text.size(); ++i) {
            char c = text[i];
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                             : -1;
            if (d < 0) {
                shaped = false;
                break;
            }
            // Each digit moves the value up one hex place: for U+1F34E, cp goes 0x1, 0x1F, 0x1F3,
            // 0x1F34, 0x1F34E. At most six digits get here, so cp cannot overflow.
            cp = cp * 16 + static_cast<unsigned long>(d);
        }
    }
    // Six hex digits can reach 0xFFFFFF, so the Unicode upper limit needs its own test before the
    // font is asked.
    if (!shaped || cp > 0x10FFFF)
        throw SourceError(t.file, t.rows[row].number,
                          "emoji " + Quote(text) + " is not a code point like U+1F34E");
    if (!has(static_cast<char32_t>(cp)))
        throw SourceError(t.file, t.rows[row].number, "emoji " + text + " is not in the emoji font");
    return static_cast<char32_t>(cp);
}

// Records where each key was first seen and reports a second listing.
class Seen {
public:
    // Holds a reference to the table and a bare pointer to the noun, so both must outlive this
    // object. The loaders declare the table first and pass string literals.
    Seen(const Table& t, const char* noun) : t_(t), noun_(noun) {}
    void Add(const std::string& key, size_t row) {
        // emplace leaves an existing entry alone, so on a repeat it->second still holds the line
        // of the first listing.
        auto [it, fresh] = first_.emplace(key, t_.rows[row].number);
        if (!fresh)
            throw SourceError(t_.file, t_.rows[row].number,
                              std::string(noun_) + " " + key + " is listed twice (first on line " +
                                  std::to_string(it->second) + ")");
    }
    // A missing key has no line of its own, so the error names the table's last line, raised to 1
    // for an empty file. It stops at the first gap in the order of keys.
    void RequireAll(const std::vector<std::string>& keys) const {
        for (const std::string& k : keys) {
            if (!first_.count(k))
                throw SourceError(t_.file, std::max(1, t_.lastLine),
                                  std::string(noun_) + " " + k + " is missing");
        }
    }

private:
    const Table& t_;
    const char* noun_;
    std::map<std::string, int> first_;
};

// The padding must stay the same as the form PictureNumber accepts, or RequireAll would report
// listed pictures as missing.
std::vector<std::string> TwoDigitKeys(int count) {
    std::vector<std::string> keys;
    for (int i = 1; i <= count; ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02d", i);
        keys.emplace_back(buf);
    }
    return keys;
}

}  // namespace

std::vector<FruitEntry> LoadFruits(const std::filesystem::path& file, const GlyphCheck& has) {
    Table t = ReadTable(file, 5, "number emoji eye-x eye-y eye-height");
    Seen seen(t, "fruit");
    std::vector<FruitEntry> out;
    const float frame = static_cast<float>(kItemFrame);
    for (size_t r = 0; r < t.rows.size(); ++r) {
        FruitEntry f;
        f.number = PictureNumber(t, r, kFruitCount);
        f.emoji = Emoji(t, r, 1, has);
        // Read ahead of its column order because the limits of eye x and eye y depend on it. A
        // height of 40 gives halfWide 44 and halfHigh 24, so eye x may run from 44 to 176 and eye
        // y from 24 to 196. The cap of a third of the frame keeps both ranges from turning inside
        // out.
        f.eyeHeight = Number(t, r, 4, "eye height", 12, frame / 3);
        // The pair is about 2.2 eye heights wide; it must stay inside the frame.
        float halfWide = f.eyeHeight * 1.1f, halfHigh = f.eyeHeight * 0.6f;
        f.eyeX = Number(t, r, 2, "eye x", halfWide, frame - halfWide);
        f.eyeY = Number(t, r, 3, "eye y", halfHigh, frame - halfHigh);
        seen.Add(t.fields[r][0], r);
        out.push_back(f);
    }
    seen.RequireAll(TwoDigitKeys(kFruitCount));
    // The file may list its rows in any order; the result is put in number order here.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.number < b.number; });
    return out;
}

std::vector<TreatEntry> LoadTreats(const std::filesystem::path& file, const GlyphCheck& has) {
    Table t = ReadTable(file, 2, "number emoji");
    Seen seen(t, "treat");
    std::vector<TreatEntry> out;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        TreatEntry s;
        s.number = PictureNumber(t, r, kTreatCount);
        s.emoji = Emoji(t, r, 1, has);
        seen.Add(t.fields[r][0], r);
        out.push_back(s);
    }
    // PictureNumber has already refused numbers above kTreatCount, so what remains to be caught is
    // a gap between 01 and 06.
    seen.RequireAll(TwoDigitKeys(kTreatCount));
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.number < b.number; });
    return out;
}

std::vector<PetEntry> LoadPets(const std::filesystem::path& file, const GlyphCheck& has) {
    Table t = ReadTable(file, 14,
                        "kind emoji size centre-x centre-y head-x head-y head-width head-tilt "
                        "neck-x neck-y neck-width cape-angle cape-layer");
    Seen seen(t, "pet kind");
    std::vector<PetEntry> out;
    const float frame = static_cast<float>(kPetFrame);
    for (size_t r = 0; r < t.rows.size(); ++r) {
        PetEntry p;
        p.kind = t.fields[r][0];
        // The lambda compares a std::string with a C string, which compares characters; comparing
        // two const char* values would compare addresses.
        if (std::find_if(kPetKinds.begin(), kPetKinds.end(),
                         [&](const char* k) { return p.kind == k; }) == kPetKinds.end())
            throw SourceError(t.file, t.rows[r].number, "unknown pet kind " + Quote(p.kind));
        p.emoji = Emoji(t, r, 1, has);
        p.size = Number(t, r, 2, "size", 100, frame);
        // The centre keeps half the size clear on each side, taking the animal as a square of its
        // longer side. Size 240 allows 120 to 240; the full 360 allows only 180.
        p.centreX = Number(t, r, 3, "centre x", p.size / 2, frame - p.size / 2);
        p.centreY = Number(t, r, 4, "centre y", p.size / 2, frame - p.size / 2);
        // Read before head x and head y, whose limits use it. A width of 80 lets head x run from
        // 40 to 320 and needs head y of about 88 or more, which leaves room for a hat above the
        // brim.
        p.headWidth = Number(t, r, 7, "head width", 40, frame / 2);
        p.headX = Number(t, r, 5, "head x", p.headWidth / 2, frame - p.headWidth / 2);
        p.headY = Number(t, r, 6, "head y", p.headWidth * 1.1f, frame);
        p.headTilt = Number(t, r, 8, "head tilt", -45, 45);
        p.neckWidth = Number(t, r, 11, "neck width", 30, frame / 2);
        p.neckX = Number(t, r, 9, "neck x", 0, frame);
        p.neckY = Number(t, r, 10, "neck y", 0, frame);
        p.capeAngle = Number(t, r, 12, "cape angle", -90, 90);
        const std::string& layer = t.fields[r][13];
        if (layer != "over" && layer != "behind")
            throw SourceError(t.file, t.rows[r].number,
                              "cape layer " + Quote(layer) + " is neither over nor behind");
        p.capeOver = layer == "over";
        seen.Add(p.kind, r);
        out.push_back(p);
    }
    // The braces build a vector of strings from the iterator range, turning each C string of
    // kPetKinds into a key.
    seen.RequireAll({kPetKinds.begin(), kPetKinds.end()});
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) {
        auto rank = [](const std::string& k) {
            return std::find_if(kPetKinds.begin(), kPetKinds.end(),
                                [&](const char* n) { return k == n; }) - kPetKinds.begin();
        };
        // The rank is the index in kPetKinds, so cat (3) sorts before pony (5) although the
        // alphabet would agree only by chance. Unknown kinds were refused above, so the search
        // always finds its entry.
        return rank(a.kind) < rank(b.kind);
    });
    return out;
}

std::vector<WordPictureEntry> LoadWordPictures(const std::filesystem::path& file,
                                               const std::filesystem::path& wordDir,
                                               const GlyphCheck& has) {
    // The words of the content, by id.
    std::map<long, std::string> words;
    std::error_code ec;
    // With ec given, a folder that cannot be opened yields an end iterator instead of an
    // exception; the loop is then skipped and the check after it reports the error.
    for (const auto& de : std::filesystem::directory_iterator(wordDir, ec)) {
        if (de.path().extension() != ".json") continue;
        std::ifstream in(de.path(), std::ios::binary);
        // The last argument turns parse exceptions off, so malformed JSON comes back as a
        // discarded value and can be reported with its file name.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        // The order matters: the value must be an object, and each key must be present, before
        // operator[] and the type tests look at it.
        if (j.is_discarded() || !j.is_object() || !j.contains("id") ||
            !j["id"].is_number_integer() || !j.contains("word") || !j["word"].is_string())
            throw SourceError(de.path().string(), 1, "a word needs an integer id and a word");
        words[j["id"].get<long>()] = j["word"].get<std::string>();
    }
    if (ec) throw tools::ToolError("cannot list the words in " + wordDir.string());

    Table t = ReadTable(file, 3, "word-id word emoji");
    Seen seen(t, "word");
    std::vector<WordPictureEntry> out;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        WordPictureEntry w;
        long id = 0;
        // The id is looked up only if it parsed, and the words.at(id) calls below rely on this
        // check having passed.
        if (!tools::ParseInt(t.fields[r][0], id) || !words.count(id))
            throw SourceError(
                t.file, t.rows[r].number,
                "word " + Quote(t.fields[r][0]) + " is not a word id of " + wordDir.string());
        w.id = static_cast<int>(id);
        w.word = t.fields[r][1];
        // The table repeats the word beside its id so that a mistyped id, which may well belong to
        // another word, is caught by the mismatch.
        if (words.at(id) != w.word)
            throw SourceError(
                t.file, t.rows[r].number,
                "word " + t.fields[r][0] + " is " + Quote(words.at(id)) + ", not " + Quote(w.word));
        w.emoji = Emoji(t, r, 2, has);
        seen.Add(t.fields[r][0], r);
        out.push_back(w);
    }
    // There is no RequireAll here: a word may go without a picture, and a table with no data rows
    // gives an empty list.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.id < b.id; });
    return out;
}

}  // namespace art
