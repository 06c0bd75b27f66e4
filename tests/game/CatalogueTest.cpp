// Tests of the letter and word catalogue over small content folders: loading, lookups and
// copies, random picks, sound names and the letter picture pool.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/WidgetTemplates.h"
#include "game/widgets/WordCell.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using GameDefine::LetterType;
using json = nlohmann::json;
namespace fs = std::filesystem;

// One frame at 60 frames a second, the time step passed to each Engine::Step call here.
constexpr float kFrame = 1.0f / 60.0f;

// How many pictures each "letter/<n>" template has built.
std::map<int, int>& Built() {
    // A function-local static outlives each test in the process, so SetUp has to clear it. Reading
    // a number that was not built yet through operator[] gives 0.
    static std::map<int, int> built;
    return built;
}

// A picture as the tile expects one: a root with a letter body image as its first child.
void RegisterPicture(int n) {
    // The lambda captures n by value because it runs later, when a picture is asked for, long
    // after this function has returned. The count rises per build and not per request, which is
    // how the pool tests tell a reused picture from a new one.
    engine::Resources::RegisterTemplate("letter/" + std::to_string(n), [n](GameObject* parent) {
        ++Built()[n];
        GameObject* root = GameObject::Create("letter" + std::to_string(n), parent);
        GameObject* body = GameObject::Create("body", root);
        body->AddComponent<engine::Image>();
        return root;
    });
}

// The type is the number behind LetterType: 0 lands in letterDic_1 (声母) and 1 in letterDic_2
// (单韵母). The sprite strings are picture numbers, matching the "letter/<n>" templates.
json LetterJson(int type, int id, const std::string& text, std::vector<std::string> sprite,
                int pitch = 0) {
    // A braced list whose items are all pairs starting with a string becomes a JSON object, and
    // the sprite vector becomes an array inside it.
    return {{"letterType", type}, {"id", id},       {"letter", text},   {"sprite", sprite},
            {"audio", text},      {"pitch", pitch}, {"pitchPos", 0},    {"offsetIndex", 0},
            {"offsetPos", 0},     {"isAnswer", 0},  {"selectAnswer", 0}};
}

// The letters are letter ids written as strings. The first one decides where the word is filed, so
// {"7", "31"} goes under 7 and an empty list has nowhere to go.
json WordJson(int id, const std::string& text, std::vector<std::string> letters,
              const std::string& audio, int pitch = 1) {
    return {{"id", id},       {"word", text},  {"letter", letters}, {"audio", audio},
            {"pitch", pitch}, {"isAnswer", 0}, {"selectAnswer", 0}};
}

// Gives each test its own content folders and a newly started engine. The log, resource root,
// templates, random generator and build counts are global, so SetUp and TearDown must reset
// whatever a test could leave behind for the next one.
class CatalogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Log::ClearLines();
        // Has to be read before a test calls SetRoot, or TearDown would restore the temporary
        // folder instead of the real root.
        savedRoot_ = engine::Resources::Root();
        // The test's name is part of the path, as in "catalogue-SoundNames", so two tests do not
        // share a folder.
        root_ = fs::temp_directory_path() /
                ("catalogue-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that ended before TearDown can leave files here, and they would be loaded as extra
        // content.
        fs::remove_all(root_);
        fs::create_directories(root_ / "letterJson");
        fs::create_directories(root_ / "wordJson");
        // The backend is reached through the engine, so the engine has to be initialised first.
        engine::Engine::Init(nullptr);
        engine::Engine::backend()->Init(1920, 1080, "test");
        // A fixed seed makes the draws repeat from run to run, so the random tests with count
        // limits do not pass or fail by chance.
        engine::Random::Seed(7);
        Built().clear();
        // Covers the picture numbers the tests use, from 1 to 30. The missing-template test relies
        // on 99 staying outside this range.
        for (int n = 1; n <= 30; ++n) RegisterPicture(n);
    }
    void TearDown() override {
        // The engine stops first, while the templates, the root and the files it worked with are
        // still in place.
        engine::Engine::Shutdown();
        engine::Resources::ClearCaches(true);  // the counting picture templates go too
        engine::Resources::SetRoot(savedRoot_);
        fs::remove_all(root_);
    }

    void Write(const std::string& folder, const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before anything loads it. An existing file of that name is replaced.
        std::ofstream(root_ / folder / name) << text;
    }
    void AddLetter(const std::string& name, const json& j) { Write("letterJson", name, j.dump()); }
    void AddWord(const std::string& name, const json& j) { Write("wordJson", name, j.dump()); }

    // Creates the catalogue on the fixture folders and lets it start.
    AlphabetManeger* Start() {
        // The root must be set and the content files written before this point, because the step
        // below is what lets the new component start. Calling Start again creates another
        // catalogue, which the check test uses to load the same folders repeatedly.
        engine::Resources::SetRoot(root_);
        auto* cat = GameObject::Create("AlphabetManeger")->AddComponent<AlphabetManeger>();
        engine::Engine::Step(kFrame);
        return cat;
    }

    // A small content set: three 单韵母 in scrambled file order (one stored with tone 3), two
    // 声母, and words filed under 31 and 7.
    AlphabetManeger* StartSmallSet() {
        // In file name order the 单韵母 come as 33, 32, 31 and the 声母 as 8, 7, so a catalogue that
        // merely kept file order would fail the order checks. Words 101 and 103 file under 7, and
        // 102 under 31.
        AddLetter("z.json", LetterJson(1, 31, "a", {"1"}));
        AddLetter("a.json", LetterJson(1, 33, "e", {"3"}, 3));
        AddLetter("m.json", LetterJson(1, 32, "o", {"2"}, 2));
        AddLetter("b.json", LetterJson(0, 8, "p", {"8"}));
        AddLetter("c.json", LetterJson(0, 7, "b", {"7"}));
        AddWord("1.json", WordJson(101, "八", {"7", "31"}, "ba1"));
        AddWord("2.json", WordJson(102, "阿", {"31"}, "a1"));
        AddWord("3.json", WordJson(103, "爸", {"7", "31"}, "ba4", 4));
        return Start();
    }

    fs::path root_;
    fs::path savedRoot_;
};

// Keeps the map's own iteration order, so comparing the result checks the order as well as the
// contents.
std::vector<int> Ids(const AlphabetManeger::LetterMap& dic) {
    std::vector<int> ids;
    for (auto& [id, letter] : dic) ids.push_back(id);
    return ids;
}

TEST_F(CatalogueTest, LoadsLettersByTypeInIdOrderWithoutTones) {
    AlphabetManeger* cat = StartSmallSet();
    EXPECT_EQ(AlphabetManeger::Instance.get(), cat);
    EXPECT_TRUE(cat->gameObject()->scene()->persistent());

    EXPECT_EQ(Ids(cat->letterDic_2), (std::vector<int>{31, 32, 33}));
    EXPECT_EQ(Ids(cat->letterDic_1), (std::vector<int>{7, 8}));
    EXPECT_TRUE(cat->letterDic_3.empty());
    EXPECT_EQ(cat->GetAllTypeFirstID(LetterType::单韵母), 31);
    EXPECT_EQ(cat->GetAllTypeFirstID(LetterType::声母), 7);
    // A type with no letters gives 0 instead of failing.
    EXPECT_EQ(cat->GetAllTypeFirstID(LetterType::复韵母), 0);
    // The files store tones 3 and 2 for ids 33 and 32, so a 0 here shows that loading resets the
    // tone.
    for (auto& [id, letter] : cat->letterDic_2) EXPECT_EQ(letter->pitch, 0) << id;

    EXPECT_EQ(cat->GetLetterDic(LetterType::单韵母), &cat->letterDic_2);
    EXPECT_EQ(cat->GetLetterDic(LetterType::整体认读音节), &cat->letterDic_6);
    // The valid types run from 0 to 5, so 6 and -1 are the nearest values outside on either side.
    EXPECT_EQ(cat->GetLetterDic(static_cast<LetterType>(6)), nullptr);
    EXPECT_EQ(cat->GetLetterDic(static_cast<LetterType>(-1)), nullptr);

    // Copied into a vector so that the order of the entries is compared too. The table does not
    // depend on the loaded content: it has 36 for 单韵母 although the highest such id here is 33, and
    // it has entries for types without letters.
    std::vector<std::pair<int, LetterType>> ends(cat->letterTypeEndFlag.begin(),
                                                 cat->letterTypeEndFlag.end());
    std::vector<std::pair<int, LetterType>> want = {
        {36, LetterType::单韵母},   {23, LetterType::声母},     {49, LetterType::复韵母},
        {55, LetterType::前鼻韵母}, {64, LetterType::后鼻韵母}, {86, LetterType::整体认读音节}};
    EXPECT_EQ(ends, want);
}

TEST_F(CatalogueTest, FilesWordsUnderTheirFirstLetterInResourceOrder) {
    AlphabetManeger* cat = StartSmallSet();
    // Counts filing letters and not words: the three words share two first letters.
    ASSERT_EQ(cat->allWord.size(), 2u);
    // The first word listed (1.json) files under 7, so 7 is the first entry.
    EXPECT_EQ(cat->allWord.At(0).first, 7);
    EXPECT_EQ(cat->allWord.At(1).first, 31);
    // Words under one letter keep file order, so 1.json (101) comes before 3.json (103).
    std::vector<int> under7;
    for (auto& w : *cat->allWord.Find(7)) under7.push_back(w->id);
    EXPECT_EQ(under7, (std::vector<int>{101, 103}));
}

TEST_F(CatalogueTest, RepeatedIdKeepsTheLaterRecord) {
    // Both files carry id 31. The one read second replaces the first, so a single entry remains
    // and its text is "a2".
    AddLetter("1.json", LetterJson(1, 31, "a", {"1"}));
    AddLetter("2.json", LetterJson(1, 31, "a2", {"1"}));
    AlphabetManeger* cat = Start();
    ASSERT_EQ(cat->letterDic_2.size(), 1u);
    EXPECT_EQ((*cat->letterDic_2.Find(31))->letter, "a2");
}

TEST_F(CatalogueTest, FaultyFilesAreReportedAndTheRestLoads) {
    AddLetter("1.json", LetterJson(1, 31, "a", {"1"}));
    // Cannot be parsed at all, while the first word file below is valid JSON that lacks a letter
    // to file it under. Both kinds of fault must cost only the file concerned.
    Write("letterJson", "2.json", "{ not json");
    AddLetter("3.json", LetterJson(1, 32, "o", {"2"}));
    AddWord("1.json", WordJson(101, "阿", {}, "a1"));  // no spelling
    AddWord("2.json", WordJson(102, "喔", {"32"}, "o1"));
    AlphabetManeger* cat = Start();
    EXPECT_EQ(Ids(cat->letterDic_2), (std::vector<int>{31, 32}));
    ASSERT_EQ(cat->allWord.size(), 1u);
    EXPECT_EQ(cat->allWord.At(0).first, 32);

    std::vector<std::string> faults;
    for (auto& line : engine::Log::Lines()) {
        // Calling rfind with position 0 can match only at the very start, so this is a prefix
        // test. Other log lines may be present and are not counted.
        if (line.rfind("content: ", 0) == 0) faults.push_back(line);
    }
    // The letter fault is expected first, so letters have to be loaded before words.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("letterJson/2"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("wordJson/1"), std::string::npos) << faults[1];
}

TEST_F(CatalogueTest, CheckContentNamesTheFaultyFile) {
    AddLetter("1.json", LetterJson(1, 31, "a", {"1"}));
    // Valid JSON, but an array where a record object is needed, so the fault comes from the
    // content and not from the parser.
    Write("letterJson", "2.json", "[1, 2]");
    engine::Resources::SetRoot(root_);
    // The check is static and needs only the resource root; no catalogue object is created.
    auto fault = AlphabetManeger::CheckContent();
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->rfind("content: letterJson/2", 0), 0u) << *fault;
    // The message has to stay on one line.
    EXPECT_EQ(fault->find('\n'), std::string::npos);
}

TEST_F(CatalogueTest, CheckContentAcceptsTheShippedContent) {
    engine::Resources::SetRoot(fs::path(PP_SOURCE_DIR) / "assets");
    auto fault = AlphabetManeger::CheckContent();
    // The streamed text is evaluated only when the expectation fails, and then the optional holds
    // a value, so the dereference is valid.
    EXPECT_FALSE(fault.has_value()) << *fault;
}

// Every record of a catalogue as one text, in the catalogue's order.
std::string Records(const AlphabetManeger& cat) {
    std::string out;
    // Goes through the six types by number. GetLetterDic gives null outside 0 to 5, so the bound
    // must match the range of LetterType for the dereference below to hold.
    for (int t = 0; t < 6; ++t) {
        for (auto& [id, l] : *cat.GetLetterDic(static_cast<LetterType>(t))) {
            // Only fields added here can show up as a difference between two catalogues. Offsets,
            // answer flags and the spelling of a word after its first letter are not part of the
            // text.
            out += std::to_string(id) + l->letter + std::to_string(l->pitch) + l->audio;
            for (auto& s : l->sprite) out += "," + s;
            out += std::to_string(l->pitchPos) + ";";
        }
    }
    for (auto& [first, words] : cat.allWord) {
        for (auto& w : words) {
            out += std::to_string(first) + ":" + std::to_string(w->id) + w->word + w->audio +
                   std::to_string(w->pitch) + ";";
        }
    }
    return out;
}

// The catalogue opened after a passing check takes the check's records only while the files
// are the ones checked; otherwise (or a second time) it reads the files as they are.
TEST_F(CatalogueTest, CatalogueAfterACheckHasTheRecordsOfTheFilesAsTheyAre) {
    // Works on a copy because the test rewrites one of the word files, which must not happen to
    // the project's own assets.
    for (const char* folder : {"letterJson", "wordJson"}) {
        fs::copy(fs::path(PP_SOURCE_DIR) / "assets" / folder, root_ / folder,
                 fs::copy_options::recursive);
    }
    engine::Resources::SetRoot(root_);
    // Taken before any check has run, so this load comes straight from the files and serves as the
    // reference.
    const std::string unchecked = Records(*Start());
    ASSERT_FALSE(AlphabetManeger::CheckContent().has_value());
    // The first start after the check may use the check's records and the second has to read the
    // files again. Both must give the same text as the reference.
    EXPECT_EQ(Records(*Start()), unchecked);
    EXPECT_EQ(Records(*Start()), unchecked);

    ASSERT_FALSE(AlphabetManeger::CheckContent().has_value());
    // Directory order is unspecified, so this may be any of the word files. The test only needs
    // one that the check has already read.
    const fs::path wordFile = *fs::directory_iterator(root_ / "wordJson");
    json word = json::parse(std::ifstream(wordFile));
    word["word"] = "改";
    // The file changes after the check has passed, so the check's records are now out of date. The
    // next start has to notice this and read the folder again.
    std::ofstream(wordFile) << word.dump();
    const std::string changed = Records(*Start());
    EXPECT_NE(changed, unchecked);
    EXPECT_NE(changed.find("改"), std::string::npos);
}

TEST_F(CatalogueTest, CopiesAreIndependentOfTheCatalogue) {
    AlphabetManeger* cat = StartSmallSet();
    // A reference to the pointer held in the map, so the later checks look at the catalogue's own
    // record.
    const LetterPtr& record = *cat->letterDic_2.Find(32);
    // Both copies are made before the loop body first runs, one through each overload. The checks
    // after the loop are therefore the ones that show whether a change reached the record.
    for (LetterPtr copy : {cat->GetLetter(32), cat->GetLetter(LetterType::单韵母, 32)}) {
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), record.get());
        EXPECT_EQ(copy->letter, "o");
        copy->pitch = 4;
        copy->sprite.push_back("28");
        copy->letter = "changed";
    }
    EXPECT_EQ(record->pitch, 0);
    EXPECT_EQ(record->sprite, (std::vector<std::string>{"2"}));
    EXPECT_EQ(cat->GetLetter(32)->letter, "o");

    // Only word 102 is filed under 31, so the random pick must return the same word both times and
    // the two results can be compared.
    WordPtr word = cat->GetRandomWord(31);
    ASSERT_TRUE(word);
    word->letter.push_back("99");
    word->word = "changed";
    WordPtr again = cat->GetRandomWord(31);
    EXPECT_EQ(again->word, "阿");
    EXPECT_EQ(again->letter, (std::vector<std::string>{"31"}));
}

TEST_F(CatalogueTest, ClonesCarryEveryFieldButTheAnswerFlags) {
    // The fields are given values that stand out from a plain default, so one that the clone
    // forgets shows up as a mismatch.
    Letter letter;
    letter.letterType = LetterType::复韵母;
    letter.id = 44;
    letter.letter = "ei";
    letter.sprite = {"3", "4"};
    letter.audio = "ei";
    letter.pitch = 2;
    letter.pitchPos = 1;
    letter.offsetIndex = 2;
    letter.offsetPos = -1;
    letter.isAnswer = 1;
    letter.selectAnswer = 1;
    LetterPtr copy = AlphabetManeger::CloneLetter(letter);
    EXPECT_EQ(copy->letterType, LetterType::复韵母);
    EXPECT_EQ(copy->id, 44);
    EXPECT_EQ(copy->letter, "ei");
    EXPECT_EQ(copy->sprite, letter.sprite);
    // Equal contents at a different address: the copy has its own sprite list.
    EXPECT_NE(copy->sprite.data(), letter.sprite.data());
    EXPECT_EQ(copy->audio, "ei");
    EXPECT_EQ(copy->pitch, 2);
    EXPECT_EQ(copy->pitchPos, 1);
    EXPECT_EQ(copy->offsetIndex, 2);
    EXPECT_EQ(copy->offsetPos, -1);
    EXPECT_EQ(copy->isAnswer, 0);
    EXPECT_EQ(copy->selectAnswer, 0);

    // Filled by position: id, word, letter, audio, pitch, isAnswer, selectAnswer. Both flags start
    // at 1, so the zeros below show that the clone resets them.
    Word word{7, "八", {"7", "31"}, "ba1", 1, 1, 1};
    WordPtr wcopy = AlphabetManeger::CloneWord(word);
    EXPECT_EQ(wcopy->id, 7);
    EXPECT_EQ(wcopy->word, "八");
    EXPECT_EQ(wcopy->letter, word.letter);
    EXPECT_EQ(wcopy->audio, "ba1");
    EXPECT_EQ(wcopy->pitch, 1);
    EXPECT_EQ(wcopy->isAnswer, 0);
    EXPECT_EQ(wcopy->selectAnswer, 0);
}

TEST_F(CatalogueTest, MissingRecordsGiveNullAndOneLogLine) {
    AlphabetManeger* cat = StartSmallSet();
    // Each lookup is wrapped in a function so that it runs inside the loop, after the log was
    // cleared. Id 31 exists but is a 单韵母, and letter 32 exists but has no words filed under it.
    struct Case {
        const char* what;
        std::function<bool()> isNull;
    };
    std::vector<Case> cases = {
        {"unknown id", [&] { return cat->GetLetter(99) == nullptr; }},
        {"id of another type", [&] { return cat->GetLetter(LetterType::声母, 31) == nullptr; }},
        {"type out of range",
         [&] { return cat->GetLetter(static_cast<LetterType>(9), 31) == nullptr; }},
        {"type without letters", [&] { return cat->GetTypeRandom(LetterType::复韵母) == nullptr; }},
        {"letter without words", [&] { return cat->GetRandomWord(32) == nullptr; }},
    };
    for (auto& c : cases) {
        engine::Log::ClearLines();
        // This call performs the lookup, so it must stay between clearing the log and counting its
        // lines.
        EXPECT_TRUE(c.isNull()) << c.what;
        EXPECT_EQ(engine::Log::Lines().size(), 1u) << c.what;
    }
}

TEST_F(CatalogueTest, NoWordsAtAllGivesNull) {
    // Only a letter file is written, so the word list is empty and there is no filing letter to
    // draw from.
    AddLetter("1.json", LetterJson(1, 31, "a", {"1"}));
    AlphabetManeger* cat = Start();
    EXPECT_EQ(cat->GetRandomWordForAll(), nullptr);
}

TEST_F(CatalogueTest, SoundNames) {
    Letter a;
    a.id = 31;
    // The name is the id, a dash and the tone, so id 31 with tone 2 gives "31-2". Tone 0 is
    // written out too.
    EXPECT_EQ(AlphabetManeger::GetLetterAudio(a), "31-0");
    a.pitch = 2;
    EXPECT_EQ(AlphabetManeger::GetLetterAudio(a), "31-2");
    a.id = 7;
    a.pitch = 4;
    EXPECT_EQ(AlphabetManeger::GetLetterAudio(a), "7-4");
    Word w;
    w.audio = "ba1";
    // A word's audio name is used unchanged, with no tone appended.
    EXPECT_EQ(AlphabetManeger::GetWordAudio(w), "ba1");
}

TEST_F(CatalogueTest, LearnWordIsKeptAsGiven) {
    AlphabetManeger* cat = StartSmallSet();
    EXPECT_EQ(cat->GetLearnWord(), nullptr);
    WordPtr w = cat->GetRandomWord(7);
    cat->SetLearnWord(w);
    // The same pointer comes back, unlike the lookups, which hand out copies. A change made
    // through it is seen by whoever else holds the word.
    EXPECT_EQ(cat->GetLearnWord().get(), w.get());
}

TEST_F(CatalogueTest, TypeRandomCoversExactlyTheType) {
    AlphabetManeger* cat = StartSmallSet();
    std::map<int, int> seen;
    // With three equally likely letters, 600 draws give about 200 each, with a standard deviation
    // near 12. The limit of 150 is therefore more than four deviations below the mean.
    for (int i = 0; i < 600; ++i) {
        LetterPtr l = cat->GetTypeRandom(LetterType::单韵母);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->letterType, LetterType::单韵母);
        ++seen[l->id];
    }
    ASSERT_EQ(seen.size(), 3u);
    for (auto& [id, n] : seen) {
        EXPECT_GE(id, 31);
        EXPECT_LE(id, 33);
        EXPECT_GT(n, 150) << id;  // about 200 each
    }
    // A copy, not the record.
    EXPECT_NE(cat->GetTypeRandom(LetterType::声母).get(), cat->letterDic_1.At(0).second.get());
}

TEST_F(CatalogueTest, RandomWordOfALetterReachesEveryWord) {
    AlphabetManeger* cat = StartSmallSet();
    std::set<int> seen;
    // Words 101 and 103 are the two filed under 7, and 100 draws make missing either one
    // practically impossible. Word 102, filed under 31, must not turn up.
    for (int i = 0; i < 100; ++i) seen.insert(cat->GetRandomWord(7)->id);
    EXPECT_EQ(seen, (std::set<int>{101, 103}));
}

TEST_F(CatalogueTest, RandomWordForAllPicksTheFilingLetterFirst) {
    AddLetter("1.json", LetterJson(1, 31, "a", {"1"}));
    AddLetter("2.json", LetterJson(1, 32, "o", {"2"}));
    // One word is filed under 31 and nine under 32. Picking evenly among all ten words would give
    // word 100 about 400 of the 4000 draws; picking the filing letter first gives it about 2000.
    AddWord("100.json", WordJson(100, "阿", {"31"}, "a1"));
    for (int i = 1; i <= 9; ++i) {
        AddWord(std::to_string(100 + i) + ".json",
                WordJson(100 + i, "喔", {"32"}, "o" + std::to_string(i)));
    }
    AlphabetManeger* cat = Start();
    const int draws = 4000;
    int single = 0;
    std::set<int> seen;
    for (int i = 0; i < draws; ++i) {
        WordPtr w = cat->GetRandomWordForAll();
        ASSERT_TRUE(w);
        seen.insert(w->id);
        if (w->id == 100) ++single;
    }
    // Half of the draws, not a tenth: each filing letter is equally likely.
    EXPECT_GT(single, draws * 45 / 100);
    EXPECT_LT(single, draws * 55 / 100);
    // The nine words under 32 share the other half, about 222 draws each, so all ten should have
    // been seen.
    EXPECT_EQ(seen.size(), 10u);
}

// ---- picture pool -------------------------------------------------------------------------

class PicturePoolTest : public CatalogueTest {
  protected:
    void SetUp() override {
        // The base fixture starts the engine, which the scene calls below need. The screen is
        // loaded before the catalogue is created, so "screen" is the current scene when a test
        // asks for its first picture.
        CatalogueTest::SetUp();
        engine::SceneManager::Register("screen", [] { GameObject::Create("ScreenRoot"); });
        engine::SceneManager::Register("other", [] { GameObject::Create("OtherRoot"); });
        engine::SceneManager::LoadSceneImmediate("screen");
        cat_ = StartSmallSet();
    }
    // Belongs to its game object, so the fixture does not delete it.
    AlphabetManeger* cat_ = nullptr;
};

TEST_F(PicturePoolTest, NewPictureAtTheTopOfTheCurrentScene) {
    // The argument is a picture number and not a letter id; no letter of the small set uses
    // picture 4.
    GameObject* pic = cat_->GetLetterImg(4);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(Built()[4], 1);
    // A new picture has no parent, so the caller has to place it.
    EXPECT_EQ(pic->parent(), nullptr);
    EXPECT_EQ(pic->scene()->name(), "screen");
    // The number has an entry as soon as its first picture is built, before any has been returned.
    EXPECT_TRUE(cat_->letterImgDic.Contains(4));
}

TEST_F(PicturePoolTest, ReturnedPictureIsParkedRecolouredAndReused) {
    GameObject* holder = GameObject::Create("tile");
    GameObject* pic = cat_->GetLetterImg(27);
    pic->SetParent(holder, false);
    pic->transform()->SetLocalPosition({12, 34, 0});
    auto* body = pic->child(0)->GetComponent<engine::Image>();
    // Both the colour and the transparency are changed, so the check after the return covers the
    // alpha value too.
    body->color = Color(1, 0, 0, 0.25f);

    cat_->RecoveryLetter(27, pic);
    // Parking it under the catalogue puts it in the persistent scene, which is what carries it
    // through the scene change below.
    EXPECT_EQ(pic->parent(), cat_->gameObject());
    EXPECT_EQ(pic->transform()->localPosition(), Vector3(-5000, -5000, 0));
    EXPECT_EQ(pic->transform()->localScale(), Vector3(0, 0, 0));
    // The grey is 63/255 = 0.24705882 in each channel, fully opaque.
    EXPECT_EQ(body->color, Color(0.24705882f, 0.24705882f, 0.24705882f, 1.0f));

    // Survives the scene change, and comes back instead of a new one.
    engine::SceneManager::LoadScene("other");
    // LoadScene only requests the change, and the step carries it out, unlike LoadSceneImmediate
    // in SetUp.
    engine::Engine::Step(kFrame);
    EXPECT_EQ(cat_->GetLetterImg(27), pic);
    EXPECT_EQ(Built()[27], 1);
}

TEST_F(PicturePoolTest, PicturesComeBackOldestFirstAndOnlyUnderTheirNumber) {
    // Nothing is parked yet, so both requests build a picture, and the count of 2 at the end shows
    // that no later request for 1 built another.
    GameObject* a = cat_->GetLetterImg(1);
    GameObject* b = cat_->GetLetterImg(1);
    cat_->RecoveryLetter(1, a);
    cat_->RecoveryLetter(1, b);
    // Two pictures are parked under 1 at this moment, and a request for 2 must not take either of
    // them.
    GameObject* other = cat_->GetLetterImg(2);
    EXPECT_NE(other, a);
    EXPECT_NE(other, b);
    EXPECT_EQ(cat_->GetLetterImg(1), a);
    EXPECT_EQ(cat_->GetLetterImg(1), b);
    EXPECT_EQ(Built()[1], 2);
}

TEST_F(PicturePoolTest, APictureReturnedTwiceIsHandedOutOnce) {
    GameObject* a = cat_->GetLetterImg(5);
    cat_->RecoveryLetter(5, a);
    // The second return must not add a second entry, or two tiles would end up holding the same
    // object.
    cat_->RecoveryLetter(5, a);
    EXPECT_EQ(cat_->GetLetterImg(5), a);
    // The single parked picture is already out again, so this request has to build the second one.
    GameObject* second = cat_->GetLetterImg(5);
    EXPECT_NE(second, a);
    EXPECT_EQ(Built()[5], 2);
}

TEST_F(PicturePoolTest, NotPooledOnceTheCatalogueIsShuttingDown) {
    GameObject* holder = GameObject::Create("tile");
    GameObject* pic = cat_->GetLetterImg(3);
    pic->SetParent(holder, false);
    cat_->SetEnabled(false);  // what shutting down does to it
    EXPECT_TRUE(cat_->quitGame());
    // After shutdown has begun the call leaves the picture alone: it keeps its parent and its
    // scale.
    cat_->RecoveryLetter(3, pic);
    EXPECT_EQ(pic->parent(), holder);
    EXPECT_EQ(pic->transform()->localScale(), Vector3(1, 1, 1));
    // Requests still work in this state, but the unpooled picture is not found and a new one is
    // built.
    GameObject* next = cat_->GetLetterImg(3);
    EXPECT_NE(next, pic);
    EXPECT_EQ(Built()[3], 2);
}

TEST_F(PicturePoolTest, DestroyedPicturesAreNeverHandedOut) {
    struct Case {
        const char* how;
        std::function<void(GameObject*)> destroy;
    };
    // The pool is not told about any of these, so it still has an entry for the picture. The
    // second case runs no step before the next request, so the pool has to recognise an object
    // that is only marked as destroyed. The scene case must stay last, since it leaves "other" as
    // the current scene, where there is no ScreenRoot.
    std::vector<Case> cases = {
        {"at once", [](GameObject* g) { GameObject::DestroyImmediate(g); }},
        {"later in the frame", [](GameObject* g) { GameObject::Destroy(g); }},
        {"with a scene",
         [](GameObject* g) {
             // A caller that took a parked picture back into its screen without asking the pool.
             g->SetParent(GameObject::Find("ScreenRoot"), false);
             engine::SceneManager::LoadScene("other");
             engine::Engine::Step(kFrame);
         }},
    };
    // Each case uses its own number, 10 to 12, so its count starts at 0 and 2 means the original
    // plus one replacement.
    int n = 10;
    for (auto& c : cases) {
        GameObject* pic = cat_->GetLetterImg(n);
        cat_->RecoveryLetter(n, pic);
        c.destroy(pic);
        GameObject* next = cat_->GetLetterImg(n);
        ASSERT_NE(next, nullptr) << c.how;
        EXPECT_FALSE(next->destroyed()) << c.how;
        EXPECT_EQ(Built()[n], 2) << c.how;
        // A parked picture has scale 0, so full scale confirms that the replacement is a new one.
        EXPECT_EQ(next->transform()->localScale(), Vector3(1, 1, 1)) << c.how;
        ++n;
    }
}

TEST_F(PicturePoolTest, MissingPictureTemplateGivesNull) {
    // No template is registered for 99, so there is nothing to build from, and the result is null.
    EXPECT_EQ(cat_->GetLetterImg(99), nullptr);
}

// ---- tile and word-cell factory -------------------------------------------------------------

class CatalogueFactoryTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Needed for every test, because TearDown clears the registered templates along with the
        // caches.
        RegisterWidgetTemplates();
        cat_ = StartSmallSet();
        parent_ = GameObject::Create("parent");
    }
    AlphabetManeger* cat_ = nullptr;
    GameObject* parent_ = nullptr;
};

TEST_F(CatalogueFactoryTest, TileUnderItsParentAtTheGivenSize) {
    LetterPtr letter = cat_->GetLetter(32);
    int calls = 0;
    Alphabet* tile =
        cat_->GetAlphabet(parent_, letter, true, 0.5f, [&](const LetterPtr&, int) { ++calls; });
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->gameObject()->parent(), parent_);
    EXPECT_EQ(tile->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(tile->transform()->localScale(), Vector3(0.5f, 0.5f, 0.5f));
    // The tile keeps the very letter it was given and not another copy, so the caller and the tile
    // share it.
    EXPECT_EQ(tile->GetLetter().get(), letter.get());
    EXPECT_TRUE(tile->canClick());
    // Letter 32 has the single sprite "2", so one picture is built.
    EXPECT_EQ(tile->pictureCount(), 1);

    // An empty callback is allowed.
    Alphabet* quiet = cat_->GetAlphabet(parent_, cat_->GetLetter(7), false, 2.0f, nullptr);
    ASSERT_NE(quiet, nullptr);
    EXPECT_FALSE(quiet->canClick());
    EXPECT_EQ(quiet->transform()->localScale(), Vector3(2, 2, 2));
}

TEST_F(CatalogueFactoryTest, BareTileUnderTheCatalogue) {
    Alphabet* tile = cat_->GetAlphabet();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->gameObject()->parent(), cat_->gameObject());
    EXPECT_EQ(tile->GetLetter(), nullptr);
}

TEST_F(CatalogueFactoryTest, WordCellsAtTheirScales) {
    // One word is used for all three factories, so the pointer check below can show that each cell
    // holds exactly this object.
    WordPtr word = cat_->GetRandomWord(7);
    struct Case {
        const char* factory;
        std::function<WordCell*()> make;
        float scale;
        bool clickable;
    };
    // Given a word, GetRandomWord does not pick at random: it makes a cell for that word, at scale
    // 4. The overload that takes a letter id does the picking. The clickable flags differ between
    // cases, so a factory that ignored its argument would fail.
    std::vector<Case> cases = {
        {"GetRandomWord(word)", [&] { return cat_->GetRandomWord(word, parent_, true); }, 4, true},
        {"GetWord", [&] { return cat_->GetWord(word, parent_, false); }, 3, false},
        {"GetWordPinyin", [&] { return cat_->GetWordPinyin(word, parent_, true); }, 1, true},
    };
    for (auto& c : cases) {
        WordCell* cell = c.make();
        ASSERT_NE(cell, nullptr) << c.factory;
        EXPECT_EQ(cell->gameObject()->parent(), parent_) << c.factory;
        EXPECT_EQ(cell->transform()->localPosition(), Vector3(0, 0, 0)) << c.factory;
        EXPECT_EQ(cell->transform()->localScale(), Vector3(c.scale, c.scale, c.scale)) << c.factory;
        EXPECT_EQ(cell->GetWord().get(), word.get()) << c.factory;
        EXPECT_EQ(cell->canClick(), c.clickable) << c.factory;
    }
}

TEST_F(CatalogueFactoryTest, RandomWordCellOfALetter) {
    std::set<int> seen;
    // With two words under 7, 40 draws make it practically certain that both appear.
    for (int i = 0; i < 40; ++i) {
        WordCell* cell = cat_->GetRandomWord(7, parent_, false);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->GetWord());
        EXPECT_EQ(cell->transform()->localScale(), Vector3(4, 4, 4));
        seen.insert(cell->GetWord()->id);
        // A copy: the cell's word is not the catalogue's record.
        for (auto& record : *cat_->allWord.Find(7)) EXPECT_NE(cell->GetWord().get(), record.get());
        // Removes the cell at once so that the 40 cells do not pile up under the parent. It must
        // come last, as the cell pointer is invalid afterwards.
        GameObject::DestroyImmediate(cell->gameObject());
    }
    EXPECT_EQ(seen, (std::set<int>{101, 103}));
}

}  // namespace
