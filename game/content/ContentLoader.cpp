// Content file parsing, the checks over the whole content set, and the pinyin writing rules.
#include "game/content/ContentLoader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;
using GameDefine::LetterType;

// The folder names stand in as the file of a fault that belongs to no single file, such as a
// letter type with no letters at all.
constexpr std::string_view kLetterFolder = "letterJson";
constexpr std::string_view kWordFolder = "wordJson";

// Inclusive id run of each letter type, indexed by the type's value.
constexpr std::array<std::pair<int, int>, GameDefine::kLetterTypeCount> kTypeRuns = {{
    {1, 23},   // 声母
    {31, 36},  // 单韵母
    {41, 49},  // 复韵母
    {51, 55},  // 前鼻韵母
    {61, 64},  // 后鼻韵母
    {71, 86},  // 整体认读音节
}};

// Ids the paged scroller of whole-read syllables asks for.
constexpr int kScrollerFirstId = 71;
constexpr int kScrollerLastId = 80;

// Glyph pictures are numbered 1 to 26 without gaps: GlyphPicturesOf gives 1 to 5 to the vowels a,
// o, e, i and u, 6 to ü, and 7 to 26 to the twenty consonant letters.
constexpr int kFirstGlyph = 1;
constexpr int kLastGlyph = 26;

// Takes the raw number, so a value from a file can be tested before it is cast to LetterType or
// used as an index into kTypeRuns.
bool ValidType(int32_t value) {
    return value >= 0 && value < GameDefine::kLetterTypeCount;
}

std::string TypeName(LetterType type) {
    return std::string(GameDefine::ToName(type));
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A short rendering of a JSON value for a message.
std::string Shown(const json& value) {
    // Indent -1 keeps the dump on one line, and the replace handler substitutes bytes that are not
    // valid UTF-8, where the default handler would throw while a fault is being reported.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    constexpr size_t kMax = 40;
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

// Parses the text of one file into a JSON object, or says why it is not one.
std::variant<json, std::string> ParseObject(std::string_view text) {
    json value;
    try {
        value = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // The library's text opens with its own error tag; only the part from "at line" on, which
        // holds the position and the cause, goes into the message. When that phrase is absent, the
        // plain "not valid JSON" is returned.
        std::string what = e.what();
        auto at = what.find("at line");
        return "not valid JSON" + (at == std::string::npos ? std::string() : " " + what.substr(at));
    } catch (const json::exception& e) {
        // A number too large for a double ends up here (out_of_range), as would any other
        // fault the parser reports.
        return "not readable JSON: " + std::string(e.what());
    }
    // A bare number, string or array is valid JSON too, but has no keys to read, so it is refused
    // by its type name before a FieldReader sees it.
    if (!value.is_object()) return "not a JSON object but " + std::string(value.type_name());
    return value;
}

// Reads the keys of one object in the order asked; the first fault sticks and later reads
// do nothing, so a chain of reads reports the first missing or mistyped key.
class FieldReader {
  public:
    // Only a reference is kept, so the parsed object must outlive the reader.
    explicit FieldReader(const json& object) : object_(object) {}

    // Writes out only on success. A quoted number, a boolean or a value written with a fraction
    // such as 3.0 is a type fault and is not converted.
    bool Int(const char* key, int32_t& out) {
        const json* value = Find(key);
        if (value == nullptr) return false;
        if (!value->is_number_integer()) return Fail(key, "an integer", *value);
        // Unsigned values are compared as uint64_t because a huge one would wrap when read as
        // signed: 18446744073709551615 would become -1 and pass as in range. Signed values need
        // both bounds tested.
        bool fits = value->is_number_unsigned()
                        ? value->get<uint64_t>() <=
                              static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                        : value->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                              value->get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) {
            error_ = "key " + Quoted(key) + " value " + Shown(*value) + " is out of range";
            return false;
        }
        out = static_cast<int32_t>(value->get<int64_t>());
        return true;
    }

    bool Text(const char* key, std::string& out) {
        const json* value = Find(key);
        if (value == nullptr) return false;
        if (!value->is_string()) return Fail(key, "a string", *value);
        out = value->get<std::string>();
        return true;
    }

    // Items are gathered in a local list and moved out at the end, so a bad element halfway leaves
    // out untouched. An empty array is accepted here; ParseWord and CheckLetter refuse it where at
    // least one entry is needed.
    bool TextList(const char* key, std::vector<std::string>& out) {
        const json* value = Find(key);
        if (value == nullptr) return false;
        if (!value->is_array()) return Fail(key, "an array of strings", *value);
        std::vector<std::string> items;
        for (size_t i = 0; i < value->size(); ++i) {
            const json& item = (*value)[i];
            if (!item.is_string()) {
                // Names the element and not just the key, as in: sprite[1] must be a string, not
                // 7.
                error_ = std::string(key) + "[" + std::to_string(i) + "] must be a string, not " +
                         Shown(item);
                return false;
            }
            items.push_back(item.get<std::string>());
        }
        out = std::move(items);
        return true;
    }

    const std::string& Error() const { return error_; }

  private:
    // Every read goes through here, which is what makes the first fault stick: once error_ is set,
    // this returns null without looking at the object and the earlier message survives. A key
    // whose value is JSON null counts as present and then fails the type test of the caller.
    const json* Find(const char* key) {
        if (!error_.empty()) return nullptr;
        auto it = object_.find(key);
        if (it == object_.end()) {
            error_ = "missing key " + Quoted(key);
            return nullptr;
        }
        return &*it;
    }

    // Returns false in every case, so a reader method can record the fault and leave in one
    // statement.
    bool Fail(const char* key, const char* wanted, const json& found) {
        error_ = "key " + Quoted(key) + " must be " + wanted + ", not " + Shown(found);
        return false;
    }

    const json& object_;
    // Empty means no fault so far; Find tests exactly this, so each fault must store a text that
    // is not empty.
    std::string error_;
};

ContentError Fault(std::string_view file, std::string reason) {
    return ContentError{std::string(file), std::move(reason)};
}

// The entry i of a list, for messages: letter[1] "x" (escaped as in JSON, so it stays one line).
std::string Entry(const char* list, size_t i, std::string_view text) {
    return std::string(list) + "[" + std::to_string(i) + "] " + Shown(json(std::string(text)));
}

// The code points of a UTF-8 text, each as its own piece (a stray byte is a piece of its own).
std::vector<std::string_view> SplitGlyphs(std::string_view text) {
    // The pieces are views into text, so they are valid only as long as the caller's characters
    // are.
    std::vector<std::string_view> pieces;
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length: 110 starts two bytes, 1110 three, 11110
        // four. For ü the lead byte is 0xC3, and 0xC3 >> 5 is 6, so the piece is two bytes long.
        // Any other high byte counts as one, so the loop always moves forward.
        size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 1;
        // A sequence cut off by the end of the text becomes a shorter last piece, so i cannot run
        // past the end.
        length = std::min(length, text.size() - i);
        pieces.push_back(text.substr(i, length));
        i += length;
    }
    return pieces;
}

// Holds the rules for one letter that ParseLetter leaves open: the id run of its type, the picture
// range, repeated pictures and pitchPos. The first broken rule is returned. ValidateContent runs
// it on each letter before it compares letters with each other.
std::optional<ContentError> CheckLetter(const std::string& file, const Letter& letter) {
    auto typeValue = static_cast<int32_t>(letter.letterType);
    // Tested before the run is looked up, since an unknown type would get an empty run and be
    // reported as a bad id instead.
    if (!ValidType(typeValue)) {
        return Fault(file,
                     "letterType " + std::to_string(typeValue) + " is not a letter type (0 to 5)");
    }
    auto [first, last] = LetterTypeIdRun(letter.letterType);
    if (letter.id < first || letter.id > last) {
        return Fault(file, "id " + std::to_string(letter.id) + " is outside the " +
                               TypeName(letter.letterType) + " run " + std::to_string(first) +
                               " to " + std::to_string(last));
    }
    if (letter.sprite.empty()) return Fault(file, "sprite has no pictures");
    std::set<int> seen;
    for (size_t i = 0; i < letter.sprite.size(); ++i) {
        auto number = ParseDecimalId(letter.sprite[i]);
        if (!number) {
            return Fault(file,
                         Entry("sprite", i, letter.sprite[i]) + " is not a decimal picture number");
        }
        if (*number < kFirstGlyph || *number > kLastGlyph) {
            return Fault(
                file, Entry("sprite", i, letter.sprite[i]) + " is not a glyph picture (1 to 26)");
        }
        // insert reports false in second when the number is already in the set, so the fault names
        // the later of the two entries.
        if (!seen.insert(*number).second) {
            return Fault(file, Entry("sprite", i, letter.sprite[i]) + " repeats a picture");
        }
    }
    // pitchPos is a zero-based index into sprite: with two pictures only 0 and 1 pass. The
    // negative test comes first because a negative value cast to size_t would turn into a huge
    // one.
    if (letter.pitchPos < 0 || static_cast<size_t>(letter.pitchPos) >= letter.sprite.size()) {
        return Fault(file, "pitchPos " + std::to_string(letter.pitchPos) +
                               " is not an index of its " + std::to_string(letter.sprite.size()) +
                               " pictures");
    }
    return std::nullopt;
}

}  // namespace

std::string ContentError::Message() const {
    return "content: " + file + ": " + reason;
}

std::pair<int, int> LetterTypeIdRun(LetterType type) {
    auto value = static_cast<int32_t>(type);
    // An empty run, with first above last, so that no id lies inside it and the table is not
    // indexed out of bounds.
    if (!ValidType(value)) return {0, -1};
    return kTypeRuns[static_cast<size_t>(value)];
}

// Accepts digits only, without sign or spaces, and gives each number a single spelling: "7" and
// "0" pass, "07" does not. Nine digits reach at most 999999999, which fits an int, so the
// conversion below cannot overflow and its result needs no test.
std::optional<int> ParseDecimalId(std::string_view text) {
    constexpr size_t kMaxDigits = 9;
    if (text.empty() || text.size() > kMaxDigits) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    if (text.size() > 1 && text.front() == '0') return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Checks the form of one file on its own; file serves only to name it in a fault. Whether the id
// fits the type's run and whether the pictures exist is left to CheckLetter, so a record can pass
// here and still be refused for the set.
std::variant<Letter, ContentError> ParseLetter(std::string_view file, std::string_view text) {
    auto parsed = ParseObject(text);
    if (auto* why = std::get_if<std::string>(&parsed)) return Fault(file, *why);
    const json& object = std::get<json>(parsed);

    Letter letter;
    int32_t type = 0;
    FieldReader read(object);
    // All eleven keys are required, and && stops at the first failure, so the order of the reads
    // decides which fault is reported. Keys not listed here are ignored.
    bool ok = read.Int("letterType", type) && read.Int("id", letter.id) &&
              read.Text("letter", letter.letter) && read.TextList("sprite", letter.sprite) &&
              read.Text("audio", letter.audio) && read.Int("pitch", letter.pitch) &&
              read.Int("pitchPos", letter.pitchPos) &&
              read.Int("offsetIndex", letter.offsetIndex) &&
              read.Int("offsetPos", letter.offsetPos) && read.Int("isAnswer", letter.isAnswer) &&
              read.Int("selectAnswer", letter.selectAnswer);
    if (!ok) return Fault(file, read.Error());
    if (!ValidType(type)) {
        return Fault(file, "letterType " + std::to_string(type) + " is not a letter type (0 to 5)");
    }
    // Cast only after the range test, so the record never carries a type outside the six.
    letter.letterType = static_cast<LetterType>(type);
    // Only the spelling is tested: a picture "30" passes here and is refused later by the glyph
    // range in CheckLetter.
    for (size_t i = 0; i < letter.sprite.size(); ++i) {
        if (!ParseDecimalId(letter.sprite[i])) {
            return Fault(file,
                         Entry("sprite", i, letter.sprite[i]) + " is not a decimal picture number");
        }
    }
    return letter;
}

// Works as ParseLetter does, on a word. Its letter ids are checked for spelling only, because
// whether such letters exist can be told only once the whole set is known.
std::variant<Word, ContentError> ParseWord(std::string_view file, std::string_view text) {
    auto parsed = ParseObject(text);
    if (auto* why = std::get_if<std::string>(&parsed)) return Fault(file, *why);
    const json& object = std::get<json>(parsed);

    Word word;
    FieldReader read(object);
    bool ok = read.Int("id", word.id) && read.Text("word", word.word) &&
              read.TextList("letter", word.letter) && read.Text("audio", word.audio) &&
              read.Int("pitch", word.pitch) && read.Int("isAnswer", word.isAnswer) &&
              read.Int("selectAnswer", word.selectAnswer);
    if (!ok) return Fault(file, read.Error());
    // The catalogue files a word under its first letter with front() and no test of its own, so an
    // empty list must not get past this point.
    if (word.letter.empty()) return Fault(file, "the word has no letters in \"letter\"");
    for (size_t i = 0; i < word.letter.size(); ++i) {
        if (!ParseDecimalId(word.letter[i])) {
            return Fault(file, Entry("letter", i, word.letter[i]) + " is not a decimal letter id");
        }
    }
    if (word.pitch < 1 || word.pitch > 4) {
        return Fault(file, "pitch " + std::to_string(word.pitch) + " is outside 1 to 4");
    }
    return word;
}

// Letters are checked completely before words, because the word checks look ids up in the finished
// letterAt map. It returns the first fault, or nullopt when the set is consistent. The records are
// checked as given, so the word rules of ParseWord are applied again here.
std::optional<ContentError> ValidateContent(
    const std::vector<std::pair<std::string, Letter>>& letters,
    const std::vector<std::pair<std::string, Word>>& words) {
    // id -> the letter's position in `letters`.
    std::map<int, size_t> letterAt;
    for (size_t i = 0; i < letters.size(); ++i) {
        const auto& [file, letter] = letters[i];
        if (auto fault = CheckLetter(file, letter)) return fault;
        // emplace leaves an existing entry alone, so on a duplicate the iterator points at the
        // earlier letter, and the message can name both files.
        auto [it, fresh] = letterAt.emplace(letter.id, i);
        if (!fresh) {
            return Fault(file, "id " + std::to_string(letter.id) + " is already used by " +
                                   letters[it->second].first);
        }
    }

    // Every id is inside its type's run, so walking the ids in order walks each type's ids in
    // order, one type after another.
    for (int value = 0; value < GameDefine::kLetterTypeCount; ++value) {
        auto type = static_cast<LetterType>(value);
        auto [first, last] = LetterTypeIdRun(type);
        // The two bounds cut out the present ids between first and last. CheckLetter has tied each
        // id to the run of its type and the runs do not overlap, so this range holds the letters
        // of this type and no others.
        auto begin = letterAt.lower_bound(first);
        auto end = letterAt.upper_bound(last);
        if (begin == end) {
            return Fault(kLetterFolder, "there are no " + TypeName(type) + " letters");
        }
        // Starts at the second id, which is valid because the range was just found not to be
        // empty. Ids 31, 32, 34 are reported as a jump from 32 to 34. GetTypeRandom in the
        // catalogue depends on this, as it turns an id into a position by subtracting the first
        // id.
        for (auto it = std::next(begin); it != end; ++it) {
            int before = std::prev(it)->first;
            if (it->first != before + 1) {
                return Fault(letters[it->second].first, TypeName(type) + " ids jump from " +
                                                            std::to_string(before) + " to " +
                                                            std::to_string(it->first));
            }
        }
        // The last id is fixed as well, because the catalogue marks the end of each type by id
        // (23, 36, 49 and so on) and those letters must exist.
        auto lastIt = std::prev(end);
        if (lastIt->first != last) {
            return Fault(letters[lastIt->second].first, "the last " + TypeName(type) + " id is " +
                                                            std::to_string(lastIt->first) +
                                                            ", not " + std::to_string(last));
        }
    }
    // The loop above fixes the end of a run and its lack of gaps but not its start: ids 75 to 86
    // would pass it. This check then reports 71 as missing.
    for (int id = kScrollerFirstId; id <= kScrollerLastId; ++id) {
        if (letterAt.count(id) == 0) {
            return Fault(kLetterFolder, "ids 71 to 80 must all be 整体认读音节 letters; " +
                                            std::to_string(id) + " is missing");
        }
    }

    // Words have a map of their own, so a word and a letter may share an id.
    std::map<int, size_t> wordAt;
    for (size_t i = 0; i < words.size(); ++i) {
        const auto& [file, word] = words[i];
        auto [it, fresh] = wordAt.emplace(word.id, i);
        if (!fresh) {
            return Fault(file, "id " + std::to_string(word.id) + " is already used by " +
                                   words[it->second].first);
        }
        if (word.letter.empty()) return Fault(file, "the word has no letters in \"letter\"");
        for (size_t k = 0; k < word.letter.size(); ++k) {
            auto id = ParseDecimalId(word.letter[k]);
            if (!id) {
                return Fault(file,
                             Entry("letter", k, word.letter[k]) + " is not a decimal letter id");
            }
            if (letterAt.count(*id) == 0) {
                return Fault(file, Entry("letter", k, word.letter[k]) + " is not a letter id");
            }
        }
        if (word.pitch < 1 || word.pitch > 4) {
            return Fault(file, "pitch " + std::to_string(word.pitch) + " is outside 1 to 4");
        }
    }
    // An empty list passes through the loop above without a fault, so it needs this test. An empty
    // letter list is already caught by the first type that has no letters.
    if (words.empty()) return Fault(kWordFolder, "there are no words");
    return std::nullopt;
}

// Stops at the first faulty file, letters before words, and returns either a full set or one
// fault, never a partial set. The order of the files is kept, and each record stays paired with
// its file name so that later faults can point to it.
std::variant<ContentSet, ContentError> LoadContent(const std::vector<ContentFile>& letterFiles,
                                                   const std::vector<ContentFile>& wordFiles) {
    ContentSet set;
    for (const auto& file : letterFiles) {
        auto parsed = ParseLetter(file.name, file.text);
        if (auto* fault = std::get_if<ContentError>(&parsed)) return *fault;
        set.letters.emplace_back(file.name, std::move(std::get<Letter>(parsed)));
    }
    for (const auto& file : wordFiles) {
        auto parsed = ParseWord(file.name, file.text);
        if (auto* fault = std::get_if<ContentError>(&parsed)) return *fault;
        set.words.emplace_back(file.name, std::move(std::get<Word>(parsed)));
    }
    // Runs last because duplicates, gaps and references to letters can be judged only across all
    // the records.
    if (auto fault = ValidateContent(set.letters, set.words)) return *fault;
    return set;
}

// Turns a spelling into picture numbers, one per glyph and in order: "zh" gives 22 and 17, "üe"
// gives 6 and 3. One glyph outside the table, such as a vowel with a tone mark, makes the whole
// result nullopt, and so does an empty text.
std::optional<std::vector<int>> GlyphPicturesOf(std::string_view written) {
    // Pictures 7 to 26 in alphabet order of the consonant letters.
    constexpr std::string_view kConsonants = "bpmfdtnlgkhjqxrzcsyw";
    constexpr std::string_view kVowels = "aoeiu";
    std::vector<int> pictures;
    for (std::string_view glyph : SplitGlyphs(written)) {
        // ü takes more than one byte in UTF-8, so it is compared as a whole piece and cannot stand
        // in the single-byte tables below.
        if (glyph == "ü") {
            pictures.push_back(6);
        } else if (glyph.size() == 1 && kVowels.find(glyph[0]) != std::string_view::npos) {
            pictures.push_back(static_cast<int>(kVowels.find(glyph[0])) + 1);
        } else if (glyph.size() == 1 && kConsonants.find(glyph[0]) != std::string_view::npos) {
            // The position in the string is the number: b stands at 0 and gives 7, w stands at 19
            // and gives 26. Reordering kConsonants would therefore change the pictures.
            pictures.push_back(static_cast<int>(kConsonants.find(glyph[0])) + 7);
        } else {
            return std::nullopt;
        }
    }
    if (pictures.empty()) return std::nullopt;
    return pictures;
}

// Finds the glyph that carries the tone mark by the pinyin rule: a first, then o or e, else the
// last of i, u and ü. The result counts glyphs and not bytes, so in "üe" the e is 1, in line with
// pitchPos as an index into the pictures. "iao" gives 1.
int ExpectedPitchPos(std::string_view written) {
    auto glyphs = SplitGlyphs(written);
    auto indexOf = [&](std::string_view glyph) -> int {
        auto it = std::find(glyphs.begin(), glyphs.end(), glyph);
        return it == glyphs.end() ? -1 : static_cast<int>(it - glyphs.begin());
    };
    if (int a = indexOf("a"); a >= 0) return a;
    for (std::string_view vowel : {"o", "e"}) {
        if (int at = indexOf(vowel); at >= 0) return at;
    }
    // Walks backwards so that the later vowel wins: both "iu" and "ui" give 1. The index is signed
    // so that it can drop below 0 and end the loop; an empty text starts at -1 and skips it.
    for (int i = static_cast<int>(glyphs.size()) - 1; i >= 0; --i) {
        auto glyph = glyphs[static_cast<size_t>(i)];
        if (glyph == "i" || glyph == "u" || glyph == "ü") return i;
    }
    // Reached when no vowel is present, as in "zh", and for an empty text.
    return 0;
}
