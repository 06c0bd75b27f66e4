// Tests of the writing animation service: the reveal value over time, sizes and fields, a
// second writing on the same image, whole letters, and the service's single instance.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/core/SoundManager.h"
#include "game/widgets/LetterWrite.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::GameObject;

// Step advances by exactly one such frame; tests that need a longer span call RunFor with seconds
// instead.
constexpr float kFrame = 1.0f / 60.0f;

// A procedural reveal field whose size tells the pictures apart.
engine::TexturePtr FakeField(int n) {
    // Only the width varies: picture 4 is 14 by 20, so a check of the image's size also shows
    // which field was applied.
    int w = 10 + n, h = 20;
    return engine::Resources::MakeTexture(
        "test/write" + std::to_string(n), w, h,
        std::vector<unsigned char>(static_cast<size_t>(w * h * 4)));
}

// Each test starts with a service holding fake fields, an image with its own writing material, and
// one frame already run.
class LetterWriteTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        StartEngine();
        UseAssets();
        engine::Resources::RegisterClip("game/write1", 1.0f);
        // The text arrives as a view, which owns nothing, so a std::string copy is kept for the
        // checks that come later.
        Listen([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") heard_.emplace_back(text);
        });
        GameObject* services = GameObject::Create("services");
        services->AddComponent<SoundManager>();
        service_ = GameObject::Create("LetterWrite")->AddComponent<LetterWrite>();
        // Pictures count from 1 and slots from 0, so picture 4 sits in letterTexture[3]. The slots
        // already exist once AddComponent returns, and this loop replaces what they hold.
        for (int n = 1; n <= LetterWrite::kFieldCount; ++n)
            service_->letterTexture[n - 1] = FakeField(n);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        img_ = GameObject::Create("writeImg", canvas)->AddComponent<engine::Image>();
        img_->material = MakeWritingMaterial();
        engine::Engine::Step(kFrame);
    }
    // Reads the material through the image on each call, so it follows a material that is swapped.
    // The image must have one.
    float Alpha() const { return img_->material->GetFloat("_Alpha"); }

    std::vector<std::string> heard_;
    LetterWrite* service_ = nullptr;
    engine::Image* img_ = nullptr;
};

// A picture number, counted from 1, and the _Alpha value at which its reveal stops.
struct RevealCase {
    int picture;
    float end;
};

// GoogleTest finds this overload by its argument's type and uses it to name the case in failure
// messages.
void PrintTo(const RevealCase& c, std::ostream* os) {
    *os << "picture " << c.picture;
}

class LetterWriteRevealTest : public LetterWriteTest,
                              public ::testing::WithParamInterface<RevealCase> {};

TEST_P(LetterWriteRevealTest, RisesWithOutQuadToTheEndValueInThreeSeconds) {
    const RevealCase& c = GetParam();
    int ends = 0;
    // The callback holds a reference to the local counter. No frame runs before the checks below,
    // so Write itself must play the sound and set the texture, the size and the zero start.
    service_->Write(img_, c.picture, [&] { ++ends; });
    EXPECT_EQ(heard_, (std::vector<std::string>{"game/write1"}));
    EXPECT_EQ(img_->material->mainTexture(), service_->letterTexture[c.picture - 1]);
    EXPECT_EQ(img_->transform()->sizeDelta(),
              engine::Vector2(static_cast<float>(10 + c.picture), 20));
    EXPECT_EQ(Alpha(), 0.0f);

    engine::Engine::RunFor(1.5f);
    // OutQuad is 1 - (1 - t)^2. At 1.5 of 3 seconds t is 0.5, which gives 0.75, so picture 1
    // stands at 112.5.
    EXPECT_NEAR(Alpha(), 0.75f * c.end, 0.01f);  // OutQuad at half time
    EXPECT_EQ(ends, 0);
    // At 2.9 seconds picture 1 is at about 149.8, close to its end but not there, so the callback
    // must still wait.
    engine::Engine::RunFor(1.4f);
    EXPECT_LT(Alpha(), c.end);
    EXPECT_EQ(ends, 0);
    // This brings the total to 3.05 seconds, a little past the end so that frame rounding cannot
    // leave the reveal short.
    engine::Engine::RunFor(0.15f);
    EXPECT_FLOAT_EQ(Alpha(), c.end);
    EXPECT_EQ(ends, 1);
    engine::Engine::RunFor(1.0f);
    EXPECT_EQ(ends, 1);
}

INSTANTIATE_TEST_SUITE_P(Pictures, LetterWriteRevealTest,
                         ::testing::Values(RevealCase{1, 150}, RevealCase{4, 101},
                                           RevealCase{15, 205}, RevealCase{26, 180}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and each must be unique.
                             return "picture" + std::to_string(info.param.picture);
                         });

TEST_F(LetterWriteTest, ASecondWriteOnTheSameImageStartsAgainAtZero) {
    int firstEnds = 0, secondEnds = 0;
    service_->Write(img_, 1, [&] { ++firstEnds; });
    engine::Engine::RunFor(2.0f);
    // Two thirds of the way, picture 1 is at about 133, so the drop to 0 after the next Write
    // cannot be missed.
    ASSERT_GT(Alpha(), 100.0f);
    service_->Write(img_, 2, [&] { ++secondEnds; });
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_EQ(img_->material->mainTexture(), service_->letterTexture[1]);
    engine::Engine::Step(kFrame);
    // One frame of picture 2 gives about 1.9, while the first writing would have put the value
    // above 130.
    EXPECT_LT(Alpha(), 5.0f);  // the first writing no longer drives the value
    engine::Engine::RunFor(1.5f);
    // The extra frame stepped above puts the value near 128.4 rather than 127.5, hence the wider
    // tolerance.
    EXPECT_NEAR(Alpha(), 0.75f * 170, 1.5f);
    // This also runs past the moment the first writing would have ended, so its callback had its
    // chance to fire.
    engine::Engine::RunFor(1.6f);
    EXPECT_FLOAT_EQ(Alpha(), 170.0f);
    EXPECT_EQ(secondEnds, 1);
    EXPECT_EQ(firstEnds, 0);  // replaced, it never reports an end
    EXPECT_EQ(heard_.size(), 2u);
}

TEST_F(LetterWriteTest, WritingsOnDifferentImagesRunSideBySide) {
    auto* other = GameObject::Create("other")->AddComponent<engine::Image>();
    other->material = MakeWritingMaterial();
    int ends = 0;
    service_->Write(img_, 1, [&] { ++ends; });
    service_->Write(other, 3, [&] { ++ends; });
    engine::Engine::RunFor(3.1f);
    EXPECT_FLOAT_EQ(Alpha(), 150.0f);
    EXPECT_FLOAT_EQ(other->material->GetFloat("_Alpha"), 190.0f);
    // Both writings share one counter, so 2 means that neither replaced the other.
    EXPECT_EQ(ends, 2);
}

TEST_F(LetterWriteTest, APictureWithoutTimingEndsAtOnceAndAnImageWithoutMaterialGetsOne) {
    int ends = 0;
    // Picture 33 has a duration of 0, so the callback runs inside Write, before any frame.
    service_->Write(img_, 33, [&] { ++ends; });
    EXPECT_EQ(ends, 1);
    // A number below the first picture and an empty callback must both be accepted.
    service_->Write(img_, 0, nullptr);

    auto* bare = GameObject::Create("bare")->AddComponent<engine::Image>();
    service_->Write(bare, 5, [&] { ++ends; });
    ASSERT_NE(bare->material, nullptr);
    EXPECT_EQ(bare->material->shader(), "reveal");
    engine::Engine::RunFor(3.1f);
    EXPECT_FLOAT_EQ(bare->material->GetFloat("_Alpha"), 130.0f);
    EXPECT_EQ(ends, 2);

    // The image goes away mid-writing: the writing stops with it, silently.
    auto* gone = GameObject::Create("gone")->AddComponent<engine::Image>();
    service_->Write(gone, 1, [&] { ++ends; });
    GameObject::Destroy(gone->gameObject());
    engine::Engine::RunFor(3.5f);
    // Still the two ends from picture 33 and the bare image; a callback from the destroyed image
    // would make it 3.
    EXPECT_EQ(ends, 2);
}

TEST_F(LetterWriteTest, StartWriteWritesEveryGlyphInTurnWithTheGivenColours) {
    // StartWrite draws with the material of the image on the service's own object, so that image
    // must be there before the call.
    auto* own = service_->gameObject()->AddComponent<engine::Image>();
    own->material = MakeWritingMaterial();
    auto ai = std::make_shared<Letter>();
    ai->id = 41;
    // Each entry is a picture number as text: "4" leads to letterTexture[3] and a width of 14.
    ai->sprite = {"1", "4"};
    int ends = 0;
    const engine::Color bg{0.9f, 0.9f, 0.9f, 1}, ink{0.2f, 0.4f, 0.8f, 1};
    service_->StartWrite(img_, ai, bg, ink, [&] { ++ends; });
    EXPECT_EQ(img_->material, own->material);
    EXPECT_EQ(own->material->GetColor("_Color"), ink);
    EXPECT_EQ(own->material->GetColor("_ColorBg"), bg);
    EXPECT_EQ(own->material->mainTexture(), service_->letterTexture[0]);
    EXPECT_EQ(img_->transform()->sizeDelta(), engine::Vector2(11, 20));
    engine::Engine::RunFor(2.9f);
    EXPECT_GT(own->material->GetFloat("_Alpha"), 140.0f);
    EXPECT_EQ(own->material->mainTexture(), service_->letterTexture[0]);
    engine::Engine::RunFor(0.2f);  // the first glyph ends and the second begins
    EXPECT_EQ(own->material->mainTexture(), service_->letterTexture[3]);
    EXPECT_EQ(img_->transform()->sizeDelta(), engine::Vector2(14, 20));
    // The second glyph has run for about 0.1 second, which puts it near 6.6 on its way to 101.
    EXPECT_LT(own->material->GetFloat("_Alpha"), 20.0f);
    EXPECT_EQ(ends, 0);
    engine::Engine::RunFor(3.0f);
    EXPECT_FLOAT_EQ(own->material->GetFloat("_Alpha"), 101.0f);
    // The callback belongs to the whole letter, so two glyphs still give one call.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(heard_.empty());  // no writing sound for a whole letter
}

TEST_F(LetterWriteTest, TheFirstServiceEnabledIsTheInstanceAndSurvivesSceneChanges) {
    EXPECT_EQ(LetterWrite::Instance.get(), service_);
    // A later service is created and returned as usual, but it does not take over Instance.
    auto* second = GameObject::Create("another")->AddComponent<LetterWrite>();
    EXPECT_EQ(LetterWrite::Instance.get(), service_);
    EXPECT_NE(second, service_);
    EXPECT_TRUE(service_->gameObject()->scene()->persistent());

    auto letter = std::make_shared<Letter>();
    letter->id = 31;
    service_->SetLearnLetter(letter);
    // Compares pointers, so the service must hand back the very same letter and not an equal copy.
    EXPECT_EQ(service_->GetLearnLetter(), letter);
}

TEST_F(LetterWriteTest, TheTablesAndTheGeneratedFieldsMatchTheGlyphPictures) {
    const float alpha[] = {150, 170, 190, 101, 130, 201, 180, 165, 180, 152, 185, 150,
                           140, 100, 205, 166, 175, 136, 185, 160, 100, 180, 135, 150,
                           150, 180, 180, 180, 180, 180, 180, 180, 180, 180};
    for (int n = 1; n <= 34; ++n) EXPECT_EQ(LetterWrite::EndValue(n), alpha[n - 1]) << n;
    for (int n = 1; n <= 32; ++n) EXPECT_EQ(LetterWrite::Duration(n), 3.0f) << n;
    // Picture 33 has an end value of 180 but no duration, which is why Write finishes it at once.
    EXPECT_EQ(LetterWrite::Duration(33), 0.0f);
    EXPECT_EQ(LetterWrite::EndValue(0), 0.0f);

    // A service that loads the real fields: each one shares its glyph's frame.
    auto* real = GameObject::Create("real")->AddComponent<LetterWrite>();
    // This service keeps the fields it loaded itself, unlike the fixture's. The loop below needs
    // all 26, so a wrong count stops the test here.
    ASSERT_EQ(real->letterTexture.size(), 26u);
    for (int n = 1; n <= 26; ++n) {
        engine::TexturePtr field = real->Field(n);
        engine::SpritePtr glyph = engine::Resources::LoadSprite("glyph/" + std::to_string(n));
        ASSERT_TRUE(field && glyph) << n;
        EXPECT_EQ(field->width, glyph->texture->width) << n;
        EXPECT_EQ(field->height, glyph->texture->height) << n;
    }
}

TEST_F(LetterWriteTest, TheWritingMaterialHasItsFourProperties) {
    engine::MaterialPtr m = MakeWritingMaterial();
    EXPECT_EQ(m->shader(), "reveal");
    EXPECT_EQ(m->GetFloat("_Alpha"), 0.0f);
    EXPECT_TRUE(m->HasProperty("_Alpha"));
    EXPECT_EQ(m->GetColor("_Color"), kWrittenColor);
    EXPECT_EQ(m->GetColor("_ColorBg"), kUnwrittenColor);
    // The field is empty until a writing puts its picture's texture there.
    EXPECT_EQ(m->mainTexture(), nullptr);
}

}  // namespace
