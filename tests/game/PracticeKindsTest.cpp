// The three built-in kinds built from the real catalogue: what each asks, its options, what it
// needs learned; and the look-alike content file against the catalogue and the speech manifest.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/game/PracticeFixture.h"

namespace practice_test {
namespace {

using practice::ChoiceQuestion;
using practice::ItemKey;

// Most tests here learn some letters, take a fresh Context() and ask a kind for questions
// directly, without opening the practice screen. The last three check the look-alike data itself:
// against the taught pairs, against the speech manifest, and with broken texts.
class PracticeKindsTest : public PracticeWorld {
  protected:
    static std::unique_ptr<ChoiceQuestion> Make(const practice::QuestionKind& kind, ItemKey item,
                                                const practice::PracticeContext& ctx) {
        std::unique_ptr<practice::Question> q = kind.Make(item, ctx);
        // An item the kind refuses comes back as null and stays null through the cast, so tests
        // can compare the result with nullptr.
        return std::unique_ptr<ChoiceQuestion>(dynamic_cast<ChoiceQuestion*>(q.release()));
    }
    static int Rights(const ChoiceQuestion& q) {
        int n = 0;
        for (const auto& o : q.options) n += o.right;
        return n;
    }
    // Finds a letter by its spelling, so a test need not know its number. An unknown name records
    // a failure and gives 0, and the test goes on.
    int IdOf(const std::string& name) const {
        for (const LetterPtr& l : all_) {
            if (l->letter == name) return l->id;
        }
        ADD_FAILURE() << "no letter " << name;
        return 0;
    }
};

TEST_F(PracticeKindsTest, ToneEarOffersTheHeardLetterInItsFourTones) {
    Learn({31, 1, 71});
    const auto ctx = Context();
    practice::ToneEarKind kind;
    std::set<ItemKey> items;
    // Collected in a set, so the order in which the kind lists its items does not matter.
    for (ItemKey i : kind.Items(ctx)) items.insert(i);
    // The final and the whole-read syllable in tones 1 to 4; the initial in none.
    EXPECT_EQ(items, (std::set<ItemKey>{
                         {31, 1}, {31, 2}, {31, 3}, {31, 4}, {71, 1}, {71, 2}, {71, 3}, {71, 4}}));
    // The options stand in tone order whatever tone is asked: option i carries tone i + 1. For
    // tone 3 only options[2] is right.
    for (int tone = 1; tone <= 4; ++tone) {
        auto q = Make(kind, {71, tone}, ctx);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->Prompt(),
                  (std::vector<std::string>{"practice/tone", "71-" + std::to_string(tone)}));
        ASSERT_EQ(q->options.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(q->options[i].letter->id, 71);
            EXPECT_EQ(q->options[i].letter->pitch, i + 1);
            EXPECT_EQ(q->options[i].right, i + 1 == tone);
        }
    }
    // Letter 1 is learned but is an initial, which has no tones, so no question can be made of it.
    EXPECT_EQ(Make(kind, {1, 2}, ctx), nullptr);
}

TEST_F(PracticeKindsTest, LetterEarNeedsThreeLettersAndShowsALookAlikeButNoSoundAlike) {
    practice::LetterEarKind kind;
    Learn({1, 31});
    EXPECT_TRUE(kind.Items(Context()).empty());  // two letters make no question: skipped
    const int b = IdOf("b"), d = IdOf("d"), p = IdOf("p"), zh = IdOf("zh"), zhi = IdOf("zhi");
    // These join 1 (b) and 31 from above. zh and zhi are both learned, so when zhi is missing from
    // the options below, it is not for want of learning.
    Learn({d, p, 32, 33, 34, 35, 36, zh, zhi, IdOf("z")});
    const auto ctx = Context();
    // One question could meet the rules by luck, so they are checked on 40.
    for (int n = 0; n < 40; ++n) {
        auto q = Make(kind, {b, 0}, ctx);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->Prompt(), (std::vector<std::string>{"practice/letter", "1-0"}));
        ASSERT_EQ(q->options.size(), 4u);
        EXPECT_EQ(Rights(*q), 1);
        bool alike = false;
        for (const auto& o : q->options) {
            EXPECT_TRUE(ctx.IsLearned(o.letter->id));
            EXPECT_EQ(o.right, o.letter->id == b);
            // One look-alike is enough: d or p must be among the options, not both.
            alike |= o.letter->id == d || o.letter->id == p;
        }
        EXPECT_TRUE(alike);
        // zh and zhi are read alike: zhi never stands beside zh as a wrong answer.
        auto z = Make(kind, {zh, 0}, ctx);
        ASSERT_NE(z, nullptr);
        for (const auto& o : z->options) EXPECT_NE(o.letter->id, zhi);
    }
}

TEST_F(PracticeKindsTest, BlendOffersThreeRealSyllablesSpelledWithoutCharacters) {
    practice::BlendKind kind;
    Learn({31});
    // 啊 (a) is a word filed under a final: blending works from the first learned letter.
    EXPECT_FALSE(kind.Items(Context()).empty());
    Learn({1, 2, 3, 32, 35, 34});
    const auto ctx = Context();
    // Goes through each item the kind offers, so an item it lists but cannot build a question for
    // fails here.
    for (ItemKey item : kind.Items(ctx)) {
        auto q = Make(kind, item, ctx);
        ASSERT_NE(q, nullptr);
        ASSERT_EQ(q->options.size(), 3u);
        EXPECT_EQ(Rights(*q), 1);
        ASSERT_EQ(q->Prompt().size(), 2u);
        EXPECT_EQ(q->Prompt()[0], "practice/blend");
        std::set<std::string> spelled;
        for (const auto& o : q->options) {
            ASSERT_TRUE(o.syllable && o.letter);
            EXPECT_TRUE(o.syllable->word.empty()) << "characters would give it away";
            // Spelling and tone together make the key, so the same letters in two tones count as
            // two different options.
            spelled.insert(o.letter->letter + std::to_string(o.letter->pitch));
            // Each option is the syllable of a word of the catalogue.
            EXPECT_EQ(o.letter->pitch, o.syllable->pitch);
            // A syllable lists the ids of its letters as text, and the last one is the letter the
            // option stands for. For the right option that is also the item's id.
            EXPECT_EQ(o.letter->id, std::stoi(o.syllable->letter.back()));
            if (o.right) {
                EXPECT_EQ(q->Prompt()[1], o.syllable->audio);
                EXPECT_EQ(o.letter->id, item.id);
                EXPECT_EQ(o.syllable->pitch, item.tone);
                // The whole right syllable must be learned, its initial included, not only the
                // final that the item names.
                for (const std::string& id : o.syllable->letter) {
                    EXPECT_TRUE(ctx.IsLearned(std::stoi(id)));
                }
            }
        }
        EXPECT_EQ(spelled.size(), 3u) << "two options spell the same";
    }
}

TEST_F(PracticeKindsTest, BlendSpellsUmlautWithoutDotsAfterJQX) {
    practice::BlendKind kind;
    Learn({IdOf("j"), IdOf("q"), IdOf("ü"), IdOf("l")});
    const auto ctx = Context();
    // The checks below run only on a right option. Without this flag the test would pass even if
    // no question had one.
    bool seen = false;
    for (int n = 0; n < 30; ++n) {
        auto q = Make(kind, {IdOf("ü"), 3}, ctx);  // 举 jǔ
        ASSERT_NE(q, nullptr);
        for (const auto& o : q->options) {
            if (!o.right) continue;
            seen = true;
            // The text keeps its ü, so the dropped dots can show only in the list of sprites that
            // is checked next.
            EXPECT_EQ(o.letter->letter, "jü");
            EXPECT_EQ(o.letter->sprite, (std::vector<std::string>{"18", "5"}));
            EXPECT_EQ(o.letter->pitchPos, 1);
        }
    }
    EXPECT_TRUE(seen);
}

TEST_F(PracticeKindsTest, TheLookAlikeFileHoldsTheTaughtPairs) {
    // Each group must hold between any two of its letters, in both directions: i, j and l give six
    // checks. Groups do not join through a shared letter: zh stands with z and with j, yet z and j
    // are not expected to be alike. Further pairs in the file do not fail the test.
    const std::vector<std::vector<std::string>> taught = {
        {"b", "d", "p", "q"}, {"m", "n"},         {"f", "t"},   {"h", "n"},    {"i", "j", "l"},
        {"u", "ü"},           {"ie", "üe", "ei"}, {"ao", "ou"}, {"an", "ang"}, {"en", "eng"},
        {"in", "ing"},        {"un", "ün"},       {"z", "zh"},  {"c", "ch"},   {"s", "sh"},
        {"j", "zh"},          {"q", "ch"},        {"x", "sh"}};
    for (const auto& group : taught) {
        for (const std::string& a : group) {
            for (const std::string& b : group) {
                if (a == b) continue;
                EXPECT_TRUE(confusables_.Of(IdOf(a)).count(IdOf(b))) << a << " " << b;
            }
        }
    }
}

TEST_F(PracticeKindsTest, LettersReadAlikeInTheSpeechManifestAreMarkedSameSound) {
    // Read from the source tree with a plain stream, not through the engine's resources.
    std::ifstream in(PP_SOURCE_DIR "/assets/speech/manifest.txt");
    ASSERT_TRUE(in);
    std::map<std::string, std::vector<int>> byText;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, voice, text;
        // The fields are separated by tabs: clip name, voice, spoken text. A line with fewer than
        // three is passed over.
        if (!std::getline(fields, name, '\t') || !std::getline(fields, voice, '\t') ||
            !std::getline(fields, text, '\t')) {
            continue;
        }
        // Keeps only names made of digits followed by -0, the plain reading of a letter. 31-0
        // passes, with the dash at 2 and a size of 4; 31-2 and spell/31 do not. The digit check
        // also means stoi below is given nothing but digits.
        const size_t dash = name.find("-0");
        if (dash == std::string::npos || dash == 0 || dash + 2 != name.size()) continue;
        if (name.find_first_not_of("0123456789") != dash) continue;
        byText[text].push_back(std::stoi(name.substr(0, dash)));
    }
    int pairs = 0;
    for (const auto& [text, ids] : byText) {
        // Letters that share a text are compared in both orders, so two of them count as two pairs
        // and SameSound has to hold either way round.
        for (int a : ids) {
            for (int b : ids) {
                if (a == b) continue;
                ++pairs;
                EXPECT_TRUE(confusables_.SameSound(a, b)) << a << " and " << b << " read " << text;
            }
        }
    }
    // Guards against an empty pass: if no two letters shared a text, the loops above would have
    // checked nothing.
    EXPECT_GT(pairs, 0);
}

TEST_F(PracticeKindsTest, ABrokenLookAlikeFileIsRefusedWithALineNamingIt) {
    // The expected lines give the list's name and then the group's place in it, counted from 1, so
    // the first group of groups reads "groups group 1".
    const std::pair<const char*, const char*> cases[] = {
        {"", "content: practice/confusables.json: is not a JSON object"},
        {R"({"group":[]})", "content: practice/confusables.json: has no list \"groups\""},
        {R"({"groups":[["b"]]})",
         "content: practice/confusables.json: groups group 1 is not a list of two or more letters"},
        {R"({"groups":[["b","x5"]]})",
         "content: practice/confusables.json: groups group 1 names \"x5\", which is no letter of "
         "the catalogue"},
        {R"({"groups":[["b","b"]]})",
         "content: practice/confusables.json: groups group 1 names \"b\" twice"},
        {R"({"groups":[],"sameSound":[["zh",3]]})",
         "content: practice/confusables.json: sameSound group 1 holds something that is not a "
         "letter"},
    };
    for (const auto& [text, fault] : cases) {
        // Starts as a copy of the loaded table, so a refused text that had cleared it would show
        // in the last check.
        practice::Confusables out = confusables_;
        // Parse returns the fault as text, and a value here means the text was refused.
        auto got = practice::Confusables::Parse(text, all_, out);
        ASSERT_TRUE(got.has_value()) << text;
        EXPECT_EQ(*got, fault);
        EXPECT_FALSE(out.empty());  // untouched
    }
}

}  // namespace
}  // namespace practice_test
