// Tests of the shipped letter and word files and of the content loader's fault reports.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/content/ContentLoader.h"

namespace {

using GameDefine::LetterType;
using json = nlohmann::json;
namespace fs = std::filesystem;

// Every file of one content folder of the source tree, by name, reported as "<folder>/<file>".
std::vector<ContentFile> ReadFolder(const std::string& folder) {
    // The list is flat: subfolders are skipped, not searched. PP_SOURCE_DIR is expected from the
    // build, and a missing folder makes the iterator throw, which fails the calling test.
    std::vector<ContentFile> files;
    for (const auto& entry : fs::directory_iterator(fs::path(PP_SOURCE_DIR) / "assets" / folder)) {
        if (!entry.is_regular_file()) continue;
        // Binary mode keeps the bytes as they are on disk, so the parser sees the same line ends
        // and UTF-8 on each platform.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files.push_back({folder + "/" + entry.path().filename().string(), text.str()});
    }
    // The directory iterator gives entries in no fixed order. Tests below pick files by index, as
    // with words[0] or letters[1], so the order has to be fixed. It is string order, in which
    // "10.json" comes before "2.json".
    std::sort(files.begin(), files.end(),
              [](const ContentFile& a, const ContentFile& b) { return a.name < b.name; });
    return files;
}

// The shipped content, loaded once; empty when it does not load (the first test says why).
const ContentSet& Shipped() {
    // A local static is built on the first call and then shared by the tests of this process. It
    // is const, so a test that wants to change content takes a copy first.
    static const ContentSet set = [] {
        auto loaded = LoadContent(ReadFolder("letterJson"), ReadFolder("wordJson"));
        if (auto* set = std::get_if<ContentSet>(&loaded)) return *set;
        // The empty set lets the other tests run on after a failed load. Each test that loops over
        // the set first asserts that it is not empty, since a loop over nothing would pass.
        return ContentSet{};
    }();
    return set;
}

// Splits at whitespace. Runs of blanks give no empty parts, and an empty text gives an empty list.
std::vector<std::string> Split(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> parts;
    for (std::string part; in >> part;) parts.push_back(part);
    return parts;
}

// The i-th name in letters has the id firstId + i, so names must stay in id order and a new name
// belongs at the end of its row. In the row that starts at 41, "ui" is the third name and so has
// id 43.
struct InventoryRow {
    LetterType type;
    int firstId;
    const char* letters;
};

// The letters of the app, in id order per type.
const std::vector<InventoryRow> kInventory = {
    {LetterType::声母, 1, "b p m f d t n l g k h j q x zh ch sh r z c s y w"},
    {LetterType::单韵母, 31, "a o e i u ü"},
    {LetterType::复韵母, 41, "ai ei ui ao ou iu ie üe er"},
    {LetterType::前鼻韵母, 51, "an en in un ün"},
    {LetterType::后鼻韵母, 61, "ang eng ing ong"},
    {LetterType::整体认读音节, 71, "zhi chi shi ri zi ci si yi wu yu ye yue yuan yin yun ying"},
};

// Linear search that returns the first match, or nullptr when the id is unknown. The pointer leads
// into the set, so it holds only while the set lives and its letters are not added to or removed.
const Letter* FindLetter(const ContentSet& set, int id) {
    for (const auto& [file, letter] : set.letters) {
        if (letter.id == id) return &letter;
    }
    return nullptr;
}

// Drops folder and extension: "letterJson/41.json" gives "41", which the tests compare with the id
// inside the file.
std::string FileStem(const std::string& name) {
    return fs::path(name).stem().string();
}

// ---------------------------------------------------------------------------------------------
// The shipped content

TEST(ShippedContent, LoadsWithoutFault) {
    // Loads afresh instead of calling Shipped(), which throws the error away; here the error text
    // is what a failure has to show.
    auto loaded = LoadContent(ReadFolder("letterJson"), ReadFolder("wordJson"));
    auto* fault = std::get_if<ContentError>(&loaded);
    // The streamed part is evaluated only when the assertion fails, so fault is not null where it
    // is dereferenced.
    ASSERT_EQ(fault, nullptr) << fault->Message();
}

// Stricter than the loader, which accepts an unknown key: here an additional, missing or moved key
// fails, because the whole list of keys is compared.
TEST(ShippedContent, FilesHoldExactlyTheKeysOfTheFormatInOrder) {
    const std::vector<std::string> letterKeys = {
        "letterType", "id",          "letter",    "sprite",   "audio",       "pitch",
        "pitchPos",   "offsetIndex", "offsetPos", "isAnswer", "selectAnswer"};
    const std::vector<std::string> wordKeys = {"id",    "word",     "letter",      "audio",
                                               "pitch", "isAnswer", "selectAnswer"};
    // The first entry names std::pair so that the element type of the list can be deduced; the
    // second then needs only braces.
    for (const auto& [folder, keys] :
         {std::pair{"letterJson", letterKeys}, {"wordJson", wordKeys}}) {
        auto files = ReadFolder(folder);
        ASSERT_FALSE(files.empty()) << folder;
        for (const auto& file : files) {
            // ordered_json keeps the keys in file order, while plain json would sort them and hide
            // a wrong order. With false as the last argument a syntax error gives a discarded
            // value instead of an exception, and the is_object check then catches it.
            auto object = nlohmann::ordered_json::parse(file.text, nullptr, false);
            ASSERT_TRUE(object.is_object()) << file.name;
            std::vector<std::string> found;
            for (const auto& item : object.items()) found.push_back(item.key());
            EXPECT_EQ(found, keys) << file.name;
            EXPECT_EQ(fs::path(file.name).extension(), ".json") << file.name;
        }
    }
}

// Checks both directions: first that each inventory name exists under its id, then, through the
// count, that there is nothing else.
TEST(ShippedContent, LettersAreExactlyTheInventory) {
    const auto& set = Shipped();
    ASSERT_FALSE(set.letters.empty());
    size_t expected = 0;
    for (const auto& row : kInventory) {
        auto names = Split(row.letters);
        expected += names.size();
        for (size_t i = 0; i < names.size(); ++i) {
            // For the row that starts at 71, "yuan" is at index 12 and so must have id 83.
            int id = row.firstId + static_cast<int>(i);
            const Letter* letter = FindLetter(set, id);
            // An assertion that ends the test, because the lines below dereference the pointer.
            ASSERT_NE(letter, nullptr) << "letter " << names[i] << " (" << id << ") is missing";
            EXPECT_EQ(letter->letterType, row.type) << id;
            EXPECT_EQ(letter->letter, names[i]) << id;
        }
    }
    // The inventory ids are all different and each was found above, so an equal count leaves no
    // room for a letter outside the inventory or a second record with the same id.
    EXPECT_EQ(set.letters.size(), expected);
    for (const auto& [file, letter] : set.letters) {
        EXPECT_EQ(FileStem(file), std::to_string(letter.id)) << file;
        // The audio name may be left empty, but a name that is given must equal the written
        // letter.
        EXPECT_TRUE(letter.audio.empty() || letter.audio == letter.letter) << file;
        EXPECT_EQ(letter.pitch, 0) << file;
        EXPECT_EQ(letter.offsetIndex, 0) << file;
        EXPECT_EQ(letter.offsetPos, 0) << file;
        EXPECT_EQ(letter.isAnswer, 0) << file;
        EXPECT_EQ(letter.selectAnswer, 0) << file;
    }
}

// A sprite stores picture numbers as decimal text, while GlyphPicturesOf gives ints, so the ints
// are turned into text before comparing. For "zh" the pictures 22 and 17 must appear as "22",
// "17", in that order.
TEST(ShippedContent, SpritesWriteTheLetterGlyphByGlyph) {
    const auto& set = Shipped();
    ASSERT_FALSE(set.letters.empty());
    for (const auto& [file, letter] : set.letters) {
        auto pictures = GlyphPicturesOf(letter.letter);
        ASSERT_TRUE(pictures.has_value()) << file << ": " << letter.letter;
        std::vector<std::string> expected;
        for (int n : *pictures) expected.push_back(std::to_string(n));
        EXPECT_EQ(letter.sprite, expected) << file << ": " << letter.letter;
    }
}

TEST(ShippedContent, ToneMarkSitsOnTheVowelTheRuleNames) {
    const auto& set = Shipped();
    ASSERT_FALSE(set.letters.empty());
    for (const auto& [file, letter] : set.letters) {
        // Initials carry no tone mark, so their position is held at 0 and the rule is not asked.
        // For the other types the rule decides: "yuan" expects 2, the index of the a.
        int expected = letter.letterType == LetterType::声母 ? 0 : ExpectedPitchPos(letter.letter);
        EXPECT_EQ(letter.pitchPos, expected) << file << ": " << letter.letter;
    }
}

// Finals that pinyin lets an initial take (ü, üe and ün after j q x are written without the
// dots, which the word cell hides).
const std::map<std::string, std::string> kFinalsAfter = {
    {"b", "a o i u ai ei ao ie an en in ang eng ing"},
    {"p", "a o i u ai ei ao ou ie an en in ang eng ing"},
    {"m", "a o e i u ai ei ao ou iu ie an en in ang eng ing"},
    {"f", "a o u ei ou an en ang eng"},
    {"d", "a e i u ai ei ui ao ou iu ie an en ang eng ing ong un"},
    {"t", "a e i u ai ui ao ou ie an ang eng ing ong un"},
    {"n", "a e i u ü ai ei ao ou iu ie üe an en in ang eng ing ong un"},
    {"l", "a o e i u ü ai ei ao ou iu ie üe an in ang eng ing ong un"},
    {"g", "a e u ai ei ui ao ou an en ang eng ong un"},
    {"k", "a e u ai ei ui ao ou an en ang eng ong un"},
    {"h", "a e u ai ei ui ao ou an en ang eng ong un"},
    {"j", "i ü iu ie üe in ün ing"},
    {"q", "i ü iu ie üe in ün ing"},
    {"x", "i ü iu ie üe in ün ing"},
    {"zh", "a e u ai ei ui ao ou an en ang eng ong un"},
    {"ch", "a e u ai ui ao ou an en ang eng ong un"},
    {"sh", "a e u ai ei ui ao ou an en ang eng un"},
    {"r", "e u ui ao ou an en ang eng ong un"},
    {"z", "a e u ai ei ui ao ou an en ang eng ong un"},
    {"c", "a e u ai ui ao ou an en ang eng ong un"},
    {"s", "a e u ai ui ao ou an en ang eng ong un"},
    // y and w never take a final that would spell a whole-read syllable (yi wu yu ye ...).
    {"y", "a o ao ou an ang ong"},
    {"w", "a o ai ei an en ang eng"},
};

// Finals that are a written syllable on their own.
const std::set<std::string> kOpeningFinals = {"a",  "o",  "e",  "ai", "ei",  "ao",
                                              "ou", "er", "an", "en", "ang", "eng"};

bool IsOneChineseCharacter(const std::string& text) {
    // One code point of the CJK block U+4E00..U+9FFF: three UTF-8 bytes, lead E4 to E9.
    if (text.size() != 3) return false;
    // Plain char may be signed, which would make a byte such as 0xE7 negative and fail the range
    // test. 爸 is E7 88 B8, so it has three bytes and a lead in range; two such characters would
    // take six bytes and fail on length.
    auto lead = static_cast<unsigned char>(text[0]);
    return lead >= 0xE4 && lead <= 0xE9;
}

// Resolves each spelling entry to its letter, then accepts one of two shapes: a single letter that
// can stand alone, or an initial followed by a final listed for it in kFinalsAfter.
TEST(ShippedContent, EveryWordIsOneCharacterSpelledAsOneSyllable) {
    const auto& set = Shipped();
    ASSERT_FALSE(set.words.empty());
    std::set<std::string> characters;
    for (const auto& [file, word] : set.words) {
        // Adds the file and the character to each failure message until this turn of the loop
        // ends.
        SCOPED_TRACE(file + " " + word.word);
        EXPECT_EQ(FileStem(file), std::to_string(word.id));
        EXPECT_EQ(word.audio, "word/" + std::to_string(word.id));
        EXPECT_TRUE(IsOneChineseCharacter(word.word));
        // The set grows across the whole loop, and insert reports false in second when the
        // character was there before, so the later of two files is the one named.
        EXPECT_TRUE(characters.insert(word.word).second) << "the character is used twice";
        EXPECT_GE(word.pitch, 1);
        EXPECT_LE(word.pitch, 4);
        EXPECT_EQ(word.isAnswer, 0);
        EXPECT_EQ(word.selectAnswer, 0);

        std::vector<const Letter*> spelling;
        for (const auto& entry : word.letter) {
            auto id = ParseDecimalId(entry);
            // An entry that is not a decimal id and an id that no letter has both end as nullptr,
            // so one assertion covers both.
            const Letter* letter = id ? FindLetter(set, *id) : nullptr;
            ASSERT_NE(letter, nullptr) << "spelling entry " << entry;
            spelling.push_back(letter);
        }
        ASSERT_FALSE(spelling.empty());
        const Letter& first = *spelling.front();
        // With a single entry there is no initial to combine with, so the letter must be a
        // whole-read syllable or one of the finals that open a syllable. The continue skips the
        // checks for pairs.
        if (spelling.size() == 1) {
            bool wholeRead = first.letterType == LetterType::整体认读音节;
            EXPECT_TRUE(wholeRead || kOpeningFinals.count(first.letter) == 1)
                << first.letter << " is not a syllable on its own";
            continue;
        }
        ASSERT_EQ(spelling.size(), 2u) << "a syllable is an initial and a final";
        const Letter& final = *spelling[1];
        // Must come before the lookup in kFinalsAfter: the map has a row for each of the 23
        // initials and for nothing else, and at() throws on any other key.
        ASSERT_EQ(first.letterType, LetterType::声母) << first.letter;
        // Finals are spread over four letter types, so the second entry is checked by ruling out
        // the two types that are not finals.
        ASSERT_NE(final.letterType, LetterType::声母) << final.letter;
        ASSERT_NE(final.letterType, LetterType::整体认读音节) << final.letter;
        // Names are compared as the letter file writes them, so the ü after j is looked up as "ü",
        // not "u". For 爸, spelled 1 and 31, the row of "b" is searched for "a".
        auto allowed = Split(kFinalsAfter.at(first.letter));
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), final.letter), allowed.end())
            << first.letter << "+" << final.letter << " is not a syllable of pinyin";
    }
}

TEST(ShippedContent, InitialsWholeReadSyllablesAndOpeningFinalsHaveTwoWords) {
    const auto& set = Shipped();
    ASSERT_FALSE(set.words.empty());
    std::map<int, int> filed;
    // A word counts for its first spelling entry alone: 爸, spelled 1 and 31, adds to b and not to
    // a. Both front() and the dereference need a spelling that starts with a decimal id; ParseWord
    // refuses an empty spelling and an entry that is not decimal.
    for (const auto& [file, word] : set.words) ++filed[*ParseDecimalId(word.letter.front())];

    // Syllables with fewer characters a child knows alone than two: ri has only 日, a only
    // the interjection 啊, ei only the interjection 诶; en (恩 摁), ang (昂 肮) and eng (鞥)
    // have none.
    const std::map<int, int> fewer = {{74, 1}, {31, 1}, {42, 1}, {52, 0}, {61, 0}, {62, 0}};
    // Gathers the 23 initials, the 16 whole-read syllables and, by their text, the finals that can
    // stand alone. The finals are looked up because their ids are scattered over several runs.
    std::vector<int> ids;
    for (int id = 1; id <= 23; ++id) ids.push_back(id);
    for (int id = 71; id <= 86; ++id) ids.push_back(id);
    for (const auto& [file, letter] : set.letters) {
        if (kOpeningFinals.count(letter.letter) == 1) ids.push_back(letter.id);
    }
    // Fails when an opening final has no letter, or when two letters share its text; otherwise a
    // missing final would go unchecked below.
    ASSERT_EQ(ids.size(), 23u + 16u + kOpeningFinals.size());
    for (int id : ids) {
        // A lower bound, not an exact count: letter 74 needs one word and may have more, and a
        // bound of 0 is met by any count. Ids not listed in fewer need two.
        int least = fewer.count(id) == 1 ? fewer.at(id) : 2;
        // The [] operator adds a zero for an id under which no word was filed, so such an id is
        // compared as 0 instead of throwing.
        EXPECT_GE(filed[id], least) << "words filed under letter " << id;
    }
    // A lesson of an initial always finds an example word.
    for (int id = 1; id <= 23; ++id) EXPECT_GE(filed[id], 1) << id;
}

// ---------------------------------------------------------------------------------------------
// Writing rules

TEST(PinyinWriting, ToneMarkPlacement) {
    // The index counts glyphs, not bytes: "üe" gives 1 although ü takes two bytes in UTF-8. In
    // "ui" and "iu" the second vowel takes the mark. Texts without a vowel, such as "zh", give 0.
    const std::vector<std::pair<std::string, int>> cases = {
        {"a", 0},   {"ü", 0},   {"ai", 0},  {"ao", 0},   {"ou", 0},   {"ei", 0},  {"ie", 1},
        {"üe", 1},  {"er", 0},  {"ui", 1},  {"iu", 1},   {"in", 0},   {"un", 0},  {"ün", 0},
        {"ing", 0}, {"ong", 0}, {"zhi", 2}, {"ri", 1},   {"yuan", 2}, {"yue", 2}, {"ye", 1},
        {"wu", 1},  {"yu", 1},  {"yun", 1}, {"ying", 1}, {"b", 0},    {"zh", 0},
    };
    for (const auto& [written, index] : cases) {
        EXPECT_EQ(ExpectedPitchPos(written), index) << written;
    }
}

// Expects one picture number per glyph, in written order. In "yuan" these are y 25, u 5, a 1 and n
// 13; ü is a single glyph with the picture 6.
TEST(PinyinWriting, GlyphPictures) {
    EXPECT_EQ(GlyphPicturesOf("zh"), (std::vector<int>{22, 17}));
    EXPECT_EQ(GlyphPicturesOf("üe"), (std::vector<int>{6, 3}));
    EXPECT_EQ(GlyphPicturesOf("ün"), (std::vector<int>{6, 13}));
    EXPECT_EQ(GlyphPicturesOf("yuan"), (std::vector<int>{25, 5, 1, 13}));
    EXPECT_EQ(GlyphPicturesOf("w"), (std::vector<int>{26}));
    EXPECT_EQ(GlyphPicturesOf("b"), (std::vector<int>{7}));
    // One unknown glyph makes the whole text fail: "a b" is refused although a and b both have
    // pictures. Capitals, vowels that already carry a tone mark and the empty text are refused
    // too.
    for (const char* bad : {"", "v", "A", "ā", "a b"}) {
        EXPECT_EQ(GlyphPicturesOf(bad), std::nullopt) << bad;
    }
}

// ---------------------------------------------------------------------------------------------
// Faults of one file

json GoodLetter() {
    // A record that parses without fault. The cases that start from it change one key each, so the
    // error they get can come only from that key. The nested braces with two plain strings become
    // a JSON array, not a key and a value.
    return json{{"letterType", 2}, {"id", 41},      {"letter", "ai"},   {"sprite", {"1", "4"}},
                {"audio", ""},     {"pitch", 0},    {"pitchPos", 0},    {"offsetIndex", 0},
                {"offsetPos", 0},  {"isAnswer", 0}, {"selectAnswer", 0}};
}

// The word counterpart of GoodLetter: b and a in the fourth tone, with the spelling held as text
// ids.
json GoodWord() {
    return json{{"id", 101},  {"word", "爸"},  {"letter", {"1", "31"}}, {"audio", "word/101"},
                {"pitch", 4}, {"isAnswer", 0}, {"selectAnswer", 0}};
}

// Takes the object by value, applies the change to that copy and returns the file text. dump()
// writes only well-formed JSON, so cases with broken syntax, bad UTF-8 or a number like 1e400 have
// to be written as raw text.
std::string With(json object, const std::function<void(json&)>& change) {
    change(object);
    return object.dump();
}

// The integers in both texts are non-zero, so a field that was not read and stayed at zero would
// show. The "extra" key checks that unknown keys do not stop the parse.
TEST(ContentParse, ReadsEveryField) {
    auto letter = ParseLetter("letterJson/x.json",
                              R"({"letterType": 5, "id": 83, "letter": "yuan",
                                  "sprite": ["25", "5", "1", "13"], "audio": "yuan", "pitch": 3,
                                  "pitchPos": 2, "offsetIndex": 4, "offsetPos": -1,
                                  "isAnswer": 1, "selectAnswer": 1, "extra": true})");
    // std::get would throw if the variant held a Letter, but the message is built only when the
    // assertion fails, and then it holds the error.
    ASSERT_TRUE(std::holds_alternative<Letter>(letter)) << std::get<ContentError>(letter).Message();
    const auto& l = std::get<Letter>(letter);
    EXPECT_EQ(l.letterType, LetterType::整体认读音节);
    EXPECT_EQ(l.id, 83);
    EXPECT_EQ(l.letter, "yuan");
    EXPECT_EQ(l.sprite, (std::vector<std::string>{"25", "5", "1", "13"}));
    EXPECT_EQ(l.audio, "yuan");
    EXPECT_EQ(l.pitch, 3);
    EXPECT_EQ(l.pitchPos, 2);
    EXPECT_EQ(l.offsetIndex, 4);
    EXPECT_EQ(l.offsetPos, -1);
    EXPECT_EQ(l.isAnswer, 1);
    EXPECT_EQ(l.selectAnswer, 1);

    auto word = ParseWord("wordJson/y.json",
                          R"({"id": 180, "word": "鱼", "letter": ["80"], "audio": "word/180",
                              "pitch": 2, "isAnswer": 1, "selectAnswer": 1})");
    ASSERT_TRUE(std::holds_alternative<Word>(word)) << std::get<ContentError>(word).Message();
    const auto& w = std::get<Word>(word);
    EXPECT_EQ(w.id, 180);
    EXPECT_EQ(w.word, "鱼");
    // Spelling entries stay text after parsing; "80" becomes a number only when ParseDecimalId is
    // applied to it.
    EXPECT_EQ(w.letter, (std::vector<std::string>{"80"}));
    EXPECT_EQ(w.audio, "word/180");
    EXPECT_EQ(w.pitch, 2);
    EXPECT_EQ(w.isAnswer, 1);
    EXPECT_EQ(w.selectAnswer, 1);
}

// One broken file. isWord picks both the parser and the folder in the reported name; text is the
// complete content given to the parser.
struct FileCase {
    const char* title;
    bool isWord;
    std::string text;
    std::string reason;  // a part of the expected reason
};

TEST(ContentParse, BadFilesGiveOneErrorNamingTheFile) {
    // Some values are chosen to catch silent conversions. 4294967337 is 2^32 + 41, so cutting it
    // to 32 bits would give the good id 41. The number 2e400 is beyond the range of a double. The
    // sprite "7\n" must be quoted with its line break escaped, or the message would run over two
    // lines.
    const std::vector<FileCase> cases = {
        {"empty text", false, "", "not valid JSON"},
        {"cut short", false, R"({"letterType": 1, "id": )", "not valid JSON at line 1"},
        {"trailing garbage", true, GoodWord().dump() + " x", "not valid JSON"},
        {"ill-formed UTF-8", true, "{\"id\": 1, \"word\": \"\xff\"}", "not valid JSON"},
        {"array", false, "[1, 2]", "not a JSON object but array"},
        {"bare number", true, "7", "not a JSON object but number"},
        {"number too large for a double", true, "2e400", "number overflow"},
        {"pitch too large for a double", false,
         "{\"letterType\": 1, \"id\": 31, \"letter\": \"a\", \"sprite\": [\"1\"], "
         "\"audio\": \"\", \"pitch\": 1e400, \"pitchPos\": 0, \"offsetIndex\": 0, "
         "\"offsetPos\": 0, \"isAnswer\": 0, \"selectAnswer\": 0}",
         "number overflow"},
        {"missing key", false, With(GoodLetter(), [](json& j) { j.erase("pitchPos"); }),
         "missing key \"pitchPos\""},
        {"id as text", false, With(GoodLetter(), [](json& j) { j["id"] = "41"; }),
         "key \"id\" must be an integer, not \"41\""},
        {"fractional id", false, With(GoodLetter(), [](json& j) { j["id"] = 41.5; }),
         "key \"id\" must be an integer"},
        {"id out of range", false, With(GoodLetter(), [](json& j) { j["id"] = 4294967337LL; }),
         "key \"id\" value 4294967337 is out of range"},
        {"negative id out of range", true,
         With(GoodWord(), [](json& j) { j["id"] = -4294967296LL; }), "is out of range"},
        {"letterType as name", false,
         With(GoodLetter(), [](json& j) { j["letterType"] = "复韵母"; }),
         "key \"letterType\" must be an integer"},
        {"letterType as bool", false, With(GoodLetter(), [](json& j) { j["letterType"] = true; }),
         "key \"letterType\" must be an integer, not true"},
        {"letterType 6", false, With(GoodLetter(), [](json& j) { j["letterType"] = 6; }),
         "letterType 6 is not a letter type (0 to 5)"},
        {"letterType -1", false, With(GoodLetter(), [](json& j) { j["letterType"] = -1; }),
         "letterType -1 is not a letter type"},
        {"letter text as number", false, With(GoodLetter(), [](json& j) { j["letter"] = 1; }),
         "key \"letter\" must be a string"},
        {"sprite as text", false, With(GoodLetter(), [](json& j) { j["sprite"] = "1"; }),
         "key \"sprite\" must be an array of strings"},
        {"sprite numbers", false,
         With(GoodLetter(),
              [](json& j) {
                  // Gives an array of two JSON numbers; both are wrong, and the error must name
                  // the first, index 0.
                  j["sprite"] = {1, 4};
              }),
         "sprite[0] must be a string, not 1"},
        {"sprite letter", false,
         With(GoodLetter(),
              [](json& j) {
                  // The first entry is good, so the error has to carry the index 1 and not just
                  // the key.
                  j["sprite"] = {"1", "i"};
              }),
         "sprite[1] \"i\" is not a decimal picture number"},
        {"sprite signed", false, With(GoodLetter(), [](json& j) { j["sprite"] = {"-1"}; }),
         "sprite[0] \"-1\" is not a decimal picture number"},
        {"sprite leading zero", false, With(GoodLetter(), [](json& j) { j["sprite"] = {"07"}; }),
         "sprite[0] \"07\" is not a decimal picture number"},
        {"sprite with space", false, With(GoodLetter(), [](json& j) { j["sprite"] = {" 7"}; }),
         "is not a decimal picture number"},
        {"sprite with a line break", false,
         With(GoodLetter(), [](json& j) { j["sprite"] = {"7\n"}; }),
         "sprite[0] \"7\\n\" is not a decimal picture number"},
        {"sprite empty text", false, With(GoodLetter(), [](json& j) { j["sprite"] = {""}; }),
         "sprite[0] \"\" is not a decimal picture number"},
        {"word without letters", true,
         With(GoodWord(), [](json& j) { j["letter"] = json::array(); }), "the word has no letters"},
        {"spelling as text", true, With(GoodWord(), [](json& j) { j["letter"] = "1"; }),
         "key \"letter\" must be an array of strings"},
        {"spelling entry not decimal", true,
         With(GoodWord(),
              [](json& j) {
                  // As with the sprite, a good entry comes first, which shows that the reported
                  // index follows the bad one.
                  j["letter"] = {"1", "a"};
              }),
         "letter[1] \"a\" is not a decimal letter id"},
        {"spelling entry fractional", true,
         With(GoodWord(), [](json& j) { j["letter"] = {"1.0"}; }),
         "letter[0] \"1.0\" is not a decimal letter id"},
        {"spelling entry as number", true,
         With(GoodWord(),
              [](json& j) {
                  j["letter"] = {1, 31};
              }),
         "letter[0] must be a string"},
        {"word pitch 0", true, With(GoodWord(), [](json& j) { j["pitch"] = 0; }),
         "pitch 0 is outside 1 to 4"},
        {"word pitch 5", true, With(GoodWord(), [](json& j) { j["pitch"] = 5; }),
         "pitch 5 is outside 1 to 4"},
        {"word missing audio", true, With(GoodWord(), [](json& j) { j.erase("audio"); }),
         "missing key \"audio\""},
        {"word null id", true, With(GoodWord(), [](json& j) { j["id"] = nullptr; }),
         "key \"id\" must be an integer, not null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::string file = c.isWord ? "wordJson/bad.json" : "letterJson/bad.json";
        // The two parsers return different variant types, so the error is copied out here and the
        // checks below serve both.
        std::optional<ContentError> fault;
        if (c.isWord) {
            auto parsed = ParseWord(file, c.text);
            if (auto* e = std::get_if<ContentError>(&parsed)) fault = *e;
        } else {
            auto parsed = ParseLetter(file, c.text);
            if (auto* e = std::get_if<ContentError>(&parsed)) fault = *e;
        }
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->file, file);
        // Only a part of the reason is compared, since a reason can hold more, such as the
        // position of a syntax error.
        EXPECT_NE(fault->reason.find(c.reason), std::string::npos) << fault->reason;
        EXPECT_EQ(fault->Message(), "content: " + file + ": " + fault->reason);
        // The reason can quote file content or the JSON library's own text, so this is checked for
        // each case.
        EXPECT_EQ(fault->Message().find('\n'), std::string::npos) << "one line";
    }
}

// ---------------------------------------------------------------------------------------------
// Faults of the whole set, each made by one change to the shipped content

Letter& LetterWithId(ContentSet& set, int id) {
    // Unlike FindLetter this gives a writable reference and throws when the id is missing. A case
    // that could not make its change thus fails with the id named, instead of validating untouched
    // content.
    for (auto& [file, letter] : set.letters) {
        if (letter.id == id) return letter;
    }
    throw std::runtime_error("no letter " + std::to_string(id));
}

// Both bounds are included, so 5, 5 removes one letter and 61, 64 a whole type.
void DropLetters(ContentSet& set, int first, int last) {
    std::erase_if(set.letters, [&](const auto& entry) {
        return entry.second.id >= first && entry.second.id <= last;
    });
}

// Builds a letter for the cases where the id lies outside its run. With one picture and the
// default pitchPos 0 the sprite rules are met, which leaves the id as the broken rule.
Letter MadeLetter(LetterType type, int id, std::vector<std::string> sprite, int pitchPos = 0) {
    Letter letter;
    letter.letterType = type;
    letter.id = id;
    letter.letter = "x";
    letter.sprite = std::move(sprite);
    letter.pitchPos = pitchPos;
    return letter;
}

// One broken rule. The change edits a copy of the shipped set, file must match exactly, and reason
// may be a part of the message. Where no single file is to blame, as with a type that has no
// letters, file is just the folder.
struct SetCase {
    const char* title;
    std::function<void(ContentSet&)> change;
    std::string file;
    std::string reason;
};

TEST(ContentValidate, EachBrokenRuleNamesTheFile) {
    // The changes below need real records: LetterWithId throws on an empty set, and words.front()
    // would have no element to return.
    ASSERT_FALSE(Shipped().letters.empty());
    // Which file is blamed depends on the gap. Without letter 5 it is 6.json, the first after the
    // gap; without 36 it is 35.json, the last one left; without 61 to 64, or without 71, it is the
    // folder.
    const std::vector<SetCase> cases = {
        {"initial past its run",
         [](ContentSet& s) {
             s.letters.emplace_back("letterJson/24.json", MadeLetter(LetterType::声母, 24, {"7"}));
         },
         "letterJson/24.json", "id 24 is outside the 声母 run 1 to 23"},
        {"simple final in the gap after its run",
         [](ContentSet& s) {
             // Id 37 lies between the runs 31 to 36 and 41 onwards, so no type owns it.
             s.letters.emplace_back("letterJson/37.json",
                                    MadeLetter(LetterType::单韵母, 37, {"1"}));
         },
         "letterJson/37.json", "id 37 is outside the 单韵母 run 31 to 36"},
        {"an id of the whole-read run filed as an initial",
         [](ContentSet& s) { LetterWithId(s, 75).letterType = LetterType::声母; },
         "letterJson/75.json", "id 75 is outside the 声母 run 1 to 23"},
        {"a whole-read syllable in the initials' run",
         [](ContentSet& s) { LetterWithId(s, 3).letterType = LetterType::整体认读音节; },
         "letterJson/3.json", "id 3 is outside the 整体认读音节 run 71 to 86"},
        {"letter type out of range in a record",
         [](ContentSet& s) { LetterWithId(s, 31).letterType = static_cast<LetterType>(7); },
         "letterJson/31.json", "letterType 7 is not a letter type"},
        {"repeated letter id",
         [](ContentSet& s) {
             // The copy goes to the end of the list, and the later of the two records is reported,
             // with the earlier file named in the reason.
             s.letters.emplace_back("letterJson/zz-copy.json", LetterWithId(s, 31));
         },
         "letterJson/zz-copy.json", "id 31 is already used by letterJson/31.json"},
        {"gap inside a type", [](ContentSet& s) { DropLetters(s, 5, 5); }, "letterJson/6.json",
         "声母 ids jump from 4 to 6"},
        {"type ends early", [](ContentSet& s) { DropLetters(s, 36, 36); }, "letterJson/35.json",
         "the last 单韵母 id is 35, not 36"},
        {"type without letters", [](ContentSet& s) { DropLetters(s, 61, 64); }, "letterJson",
         "there are no 后鼻韵母 letters"},
        {"first whole-read id missing", [](ContentSet& s) { DropLetters(s, 71, 71); }, "letterJson",
         "ids 71 to 80 must all be 整体认读音节 letters; 71 is missing"},
        {"tone-mark picture in a sprite",
         [](ContentSet& s) {
             // 27 is one past the last glyph picture. The entry is well-formed decimal text, so
             // the range check is what has to refuse it.
             LetterWithId(s, 41).sprite = {"1", "27"};
         },
         "letterJson/41.json", "sprite[1] \"27\" is not a glyph picture (1 to 26)"},
        {"picture 0", [](ContentSet& s) { LetterWithId(s, 1).sprite = {"0"}; }, "letterJson/1.json",
         "sprite[0] \"0\" is not a glyph picture"},
        {"non-decimal picture in a record",
         [](ContentSet& s) { LetterWithId(s, 1).sprite = {"b"}; }, "letterJson/1.json",
         "sprite[0] \"b\" is not a decimal picture number"},
        {"repeated picture", [](ContentSet& s) { LetterWithId(s, 83).sprite[3] = "5"; },
         "letterJson/83.json", "sprite[3] \"5\" repeats a picture"},
        {"no pictures", [](ContentSet& s) { LetterWithId(s, 1).sprite.clear(); },
         "letterJson/1.json", "sprite has no pictures"},
        {"pitchPos past the end", [](ContentSet& s) { LetterWithId(s, 41).pitchPos = 2; },
         "letterJson/41.json", "pitchPos 2 is not an index of its 2 pictures"},
        {"negative pitchPos", [](ContentSet& s) { LetterWithId(s, 31).pitchPos = -1; },
         "letterJson/31.json", "pitchPos -1 is not an index of its 1 pictures"},
        {"word spelled with a missing letter",
         [](ContentSet& s) {
             // "37" is a decimal id and would pass the parser; that no letter has it can be seen
             // only with the letters at hand.
             s.words.front().second.letter = {"1", "37"};
         },
         "wordJson/101.json", "letter[1] \"37\" is not a letter id"},
        {"word spelled with an id past the last letter",
         [](ContentSet& s) { s.words.front().second.letter = {"99"}; }, "wordJson/101.json",
         "letter[0] \"99\" is not a letter id"},
        {"word without letters in a record",
         [](ContentSet& s) { s.words.front().second.letter.clear(); }, "wordJson/101.json",
         "the word has no letters"},
        {"word pitch out of range in a record",
         [](ContentSet& s) { s.words.front().second.pitch = 0; }, "wordJson/101.json",
         "pitch 0 is outside 1 to 4"},
        {"repeated word id",
         [](ContentSet& s) {
             Word copy = s.words.front().second;
             // Another character is set so that the id is what the two words still share by
             // intent, and the expected reason is about the id.
             copy.word = "八";
             s.words.emplace_back("wordJson/zz-copy.json", copy);
         },
         "wordJson/zz-copy.json", "id 101 is already used by wordJson/101.json"},
        {"no words", [](ContentSet& s) { s.words.clear(); }, "wordJson", "there are no words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh copy for each case, so changes neither add up nor reach the shared set.
        ContentSet set = Shipped();
        c.change(set);
        // The validator is called on records directly, without the parser. That is how values
        // which ParseLetter or ParseWord would refuse, such as letterType 7 or pitch 0, get this
        // far.
        auto fault = ValidateContent(set.letters, set.words);
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->file, c.file);
        EXPECT_NE(fault->reason.find(c.reason), std::string::npos) << fault->reason;
    }
}

TEST(ContentLoad, StopsAtTheFirstBrokenFile) {
    auto letters = ReadFolder("letterJson");
    auto words = ReadFolder("wordJson");
    ASSERT_GT(letters.size(), 2u);
    ASSERT_GT(words.size(), 1u);
    // An object cut off after its first brace. The letters are still intact here, so the first
    // word is the first broken file.
    words[0].text = "{";
    auto loaded = LoadContent(letters, words);
    ASSERT_TRUE(std::holds_alternative<ContentError>(loaded));
    EXPECT_EQ(std::get<ContentError>(loaded).file, words[0].name);

    // A broken letter comes before any word, and the first of two broken letters is named.
    letters[2].text = "[]";
    // This file parses but lacks its id, while letters[2] is not even an object. The earlier file
    // must be reported whichever fault is worse. words[0] is still broken from above, which shows
    // that letters are read first.
    letters[1].text = With(json::parse(letters[1].text), [](json& j) { j.erase("id"); });
    loaded = LoadContent(letters, words);
    ASSERT_TRUE(std::holds_alternative<ContentError>(loaded));
    EXPECT_EQ(std::get<ContentError>(loaded).Message(),
              "content: " + letters[1].name + ": missing key \"id\"");
}

}  // namespace
