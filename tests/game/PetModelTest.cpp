// The pet templates and FollowBody: parts and states of every kind, distinct motions, the
// after-frame follow, facing the heading, and a touch on the pet.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/content/GameDefine.h"
#include "game/widgets/FollowBody.h"
#include "game/widgets/PetManeger.h"
#include "game/widgets/PetTemplates.h"

using namespace engine;
using GameDefine::PetType;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Each test gets its own engine, started in SetUp and shut down in TearDown, so pets, spots and
// canvases one test leaves behind do not reach the next. No scene is loaded; pets are made
// straight from their templates.
class PetModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        // Order matters here: the backend is fetched through Engine, so Engine::Init comes first,
        // and the templates must be registered before Make can instantiate one.
        Engine::Init(nullptr);
        Engine::backend()->Init(1920, 1080, "test");
        RegisterPetTemplates();
    }
    void TearDown() override { Engine::Shutdown(); }

    static GameObject* Make(PetType kind, GameObject* parent = nullptr) {
        // The path is the common prefix plus the kind's name, the same path whose template is
        // checked in the first test. Without a parent the pet gets none, so its local and world
        // positions agree.
        return Resources::Instantiate("prefab/pet/" + std::string(GameDefine::ToName(kind)),
                                      parent);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Step(kFrame);
    }
    // Whether the pet's picture is drawn mirrored on screen.
    static bool Mirrored(GameObject* pet) {
        // The sign of the determinant tells a mirror from a turn. A flip in x gives a = -1, d = 1
        // and so -1; a half turn in the plane gives a = -1, d = -1 and so +1. Because the matrix
        // runs up to the world, a flip on any ancestor counts too.
        Affine m = pet->child(0)->child(1)->transform()->LocalToWorld();
        return m.a * m.d - m.b * m.c < 0;
    }
    // Whether a side view of a pet shows it facing left on screen.
    static bool ShowsLeft(GameObject* pet) {
        bool drawnLeft = pet->GetComponent<FollowBody>()->artFacing == FollowBody::ArtFacing::Left;
        // Unequal means left: art drawn left and not mirrored shows left, and so does art drawn
        // right and mirrored. Art drawn left and mirrored is true against true, which shows right.
        // For art facing the viewer the answer means nothing.
        return drawnLeft != Mirrored(pet);
    }
};

TEST_F(PetModelTest, EveryKindHasTheExpectedPartsAndAllStates) {
    // The kinds are reached by casting 0 up to the count, so the enum has to stay contiguous from
    // zero.
    for (int k = 0; k < GameDefine::kPetTypeCount; ++k) {
        auto kind = static_cast<PetType>(k);
        std::string name(GameDefine::ToName(kind));
        SCOPED_TRACE(name);
        // Assertions rather than expectations guard whatever is dereferenced further down, so a
        // kind with a missing part ends the test with its name in the trace instead of crashing.
        ASSERT_TRUE(Resources::HasTemplate("prefab/pet/" + name));
        GameObject* pet = Make(kind);
        ASSERT_NE(pet, nullptr);
        auto* follow = pet->GetComponent<FollowBody>();
        ASSERT_NE(follow, nullptr);
        ASSERT_GE(pet->childCount(), 1);
        GameObject* model = pet->child(0);
        // As built, a pet follows itself: the target is its root and the node being moved is the
        // model below it. Screens may change the target later.
        EXPECT_EQ(follow->targetObj.get(), pet);
        EXPECT_EQ(follow->followObj.get(), model);
        EXPECT_EQ(follow->pet, kind);
        auto* animator = model->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        // An exact count, so adding or removing a state means changing this number as well as the
        // name list checked next.
        EXPECT_EQ(animator->stateCount(), 24u);
        for (auto state : PetManeger::kAnimaNames)
            EXPECT_TRUE(animator->HasState(std::string(state))) << state;
        // The child order is a contract that the helpers here depend on: child 0 is the shadow,
        // child 1 the picture.
        ASSERT_GE(model->childCount(), 2);
        auto* mesh = model->child(1)->GetComponent<Image>();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->material, PetManeger::PetMaterial(kind));
        // The picture must not catch touches itself.
        EXPECT_FALSE(mesh->raycastTarget);
        EXPECT_NE(model->child(0)->GetComponent<Image>()->sprite, nullptr);  // the shadow
    }
}

// One state's pose over time: the mesh's position, turn and scale and the shadow's scale.
std::vector<float> Trace(GameObject* pet, const std::string& state) {
    GameObject* model = pet->child(0);
    // Tracing starts with the Play call, without a frame in between, so the first sample is taken
    // three frames into the state.
    model->GetComponent<Animator>()->Play(state);
    std::vector<float> out;
    // These are running totals, not gaps: the loop below steps 3, 6, 6, 9, 12, 15 and 27 frames,
    // 78 in all or 1.3 seconds.
    const std::array<int, 7> at = {3, 9, 15, 24, 36, 51, 78};  // frames
    int frame = 0;
    for (int stop : at) {
        for (; frame < stop; ++frame) Engine::Step(kFrame);
        Transform* mesh = model->child(1)->transform();
        Vector3 p = mesh->localPosition(), s = mesh->localScale();
        // Six numbers per stop, 42 per trace; the motion test cuts the trace in sixes, so both
        // must change together. Scales are multiplied by 100 so that a stretch of 0.01 weighs as
        // much as one unit of position or one degree of turn.
        out.insert(out.end(), {p.x, p.y, mesh->localEulerAngles().z, 100 * s.x, 100 * s.y,
                               100 * model->child(0)->transform()->localScale().x});
    }
    return out;
}

// Sum of the absolute differences, entry by entry. The length of a sets the loop, so b must be at
// least as long.
float Distance(const std::vector<float>& a, const std::vector<float>& b) {
    float d = 0;
    for (size_t i = 0; i < a.size(); ++i) d += std::fabs(a[i] - b[i]);
    return d;
}

TEST_F(PetModelTest, EveryStateIsItsOwnMotion) {
    for (PetType kind : {PetType::puppy, PetType::duck, PetType::cow}) {
        SCOPED_TRACE(std::string(GameDefine::ToName(kind)));
        GameObject* pet = Make(kind);
        std::vector<std::vector<float>> traces;
        // One pet plays all the states in turn, so a state also has to take over properly from the
        // one before it.
        for (auto state : PetManeger::kAnimaNames) traces.push_back(Trace(pet, std::string(state)));
        for (size_t i = 0; i < traces.size(); ++i) {
            // Each state moves the pet over time ...
            std::vector<float> first(traces[i].begin(), traces[i].begin() + 6);
            float moved = 0;
            // Each later sample is held against the first and the largest gap is kept. A picture
            // that only rises from y 10 to y 14 scores 4 and passes; one that returns to its
            // starting pose still passes if a stop in between caught it elsewhere.
            for (size_t s = 6; s < traces[i].size(); s += 6) {
                moved =
                    std::max(moved, Distance(first, std::vector<float>(traces[i].begin() + s,
                                                                       traces[i].begin() + s + 6)));
            }
            EXPECT_GT(moved, 1.0f) << PetManeger::kAnimaNames[i] << " stands still";
            // ... and differently from every other state.
            for (size_t j = 0; j < i; ++j) {
                // The distance is summed over all 42 numbers, so 5 is a small total. Taking only j
                // below i compares each pair once.
                EXPECT_GT(Distance(traces[i], traces[j]), 5.0f)
                    << PetManeger::kAnimaNames[i] << " looks like " << PetManeger::kAnimaNames[j];
            }
        }
        GameObject::DestroyImmediate(pet);
    }
}

// Standing, walking and running go on until the next motion; every other motion plays once
// (a snap, a fall, a cheer) and the pet stands idle again by itself.
TEST_F(PetModelTest, OneShotMotionsReturnToIdleAndTheOthersKeepLooping) {
    // Written out by hand, so a new looping state has to be added here or it will be expected to
    // fall back to idle_01.
    const std::vector<std::string> looping = {"idle_01", "idle_02",   "idle_03",   "run",
                                              "walk",    "walk_back", "walk_left", "walk_right"};
    for (PetType kind : {PetType::chicken, PetType::cow}) {  // the quickest and the slowest
        SCOPED_TRACE(std::string(GameDefine::ToName(kind)));
        GameObject* pet = Make(kind);
        auto* animator = pet->child(0)->GetComponent<Animator>();
        for (auto name : PetManeger::kAnimaNames) {
            const std::string state(name);
            animator->Play(state);
            // One frame after Play even a short motion must still be the current one; otherwise
            // the later check for idle_01 could pass for a state that never started.
            Frames(1);
            EXPECT_EQ(animator->currentState(), state);
            // Six seconds is the upper limit for a one-shot: each has to be over by then, even for
            // the slowest kind.
            Frames(6 * 60);
            const bool loops = std::find(looping.begin(), looping.end(), state) != looping.end();
            EXPECT_EQ(animator->currentState(), loops ? state : "idle_01") << state;
        }
        GameObject::DestroyImmediate(pet);
    }
}

TEST_F(PetModelTest, MotionsLeaveTheHeadingAlone) {
    GameObject* pet = Make(PetType::dog);
    auto* follow = pet->GetComponent<FollowBody>();
    follow->SetRotat(-90);  // walking left
    for (auto state : PetManeger::kAnimaNames) {
        pet->child(0)->GetComponent<Animator>()->Play(std::string(state));
        Frames(20);
        EXPECT_TRUE(ShowsLeft(pet)) << state;
        // The turn belongs to the model node while the motions pose its children, so the model's
        // angles must stay exactly as set. The comparison also needs -90 to be kept as given, not
        // rewritten as 270.
        EXPECT_EQ(pet->child(0)->transform()->localEulerAngles(), Vector3(0, -90, 0));
    }
}

TEST_F(PetModelTest, TheModelFollowsItsTargetInFrontOfTheLayout) {
    GameObject* spot = GameObject::Create("petpos");
    spot->transform()->SetLocalPosition({200, 100, 0});
    spot->transform()->SetLocalScale({0.4f, 0.4f, 0.4f});
    GameObject* pet = Make(PetType::cat, spot);
    pet->transform()->SetLocalPosition({50, -30, 0});
    auto* follow = pet->GetComponent<FollowBody>();
    GameObject* model = pet->child(0);
    // The model is thrown far off first, so only the follow step can bring it back. The target's
    // world position includes the spot's scale: x is 200 + 0.4 * 50 = 220 and y is 100 - 0.4 * 30
    // = 88.
    model->transform()->SetLocalPosition({999, 999, 0});
    Frames(1);
    Vector3 target = pet->transform()->position();
    Vector3 got = model->transform()->position();
    EXPECT_NEAR(got.x, target.x, 1e-3);
    EXPECT_NEAR(got.y, target.y, 1e-3);
    // Only x and y come from the target; the local z is held at -500, which keeps the model in
    // front of the layout.
    EXPECT_FLOAT_EQ(model->transform()->localPosition().z, -500);

    // A screen may point it at another node of its layout; the model goes there each frame.
    GameObject* other = GameObject::Create("lane");
    other->transform()->SetLocalPosition({-600, 250, 0});
    follow->targetObj = other;
    Frames(1);
    EXPECT_NEAR(model->transform()->position().x, -600, 1e-2);
    EXPECT_NEAR(model->transform()->position().y, 250, 1e-2);
    other->transform()->SetLocalPosition({-500, 200, 0});
    Frames(1);
    EXPECT_NEAR(model->transform()->position().x, -500, 1e-2);
    EXPECT_FLOAT_EQ(model->transform()->localPosition().z, -500);

    // A target that goes away leaves the model where it was.
    GameObject::DestroyImmediate(other);
    // The follow step keeps running with its target destroyed, so it has to notice that before
    // reading a position.
    Frames(2);
    EXPECT_NEAR(model->transform()->position().x, -500, 1e-2);
}

TEST_F(PetModelTest, APetFacesTheWayItWalks) {
    // The screens turn a walking pet by 90 minus the direction angle.
    struct Case {
        float direction;
        bool left;
    };
    // Left is where the cosine is negative, between 90 and 270 degrees. The cases come within ten
    // or twenty degrees of both borders but leave out the borders themselves, where a pet walks
    // neither left nor right.
    const std::vector<Case> cases = {{0, false},  {30, false},  {80, false},
                                     {100, true}, {180, true},  {200, true},
                                     {260, true}, {280, false}, {350, false}};
    for (PetType kind : {PetType::duck, PetType::goat, PetType::pony}) {
        SCOPED_TRACE(std::string(GameDefine::ToName(kind)));
        GameObject* pet = Make(kind);
        auto* follow = pet->GetComponent<FollowBody>();
        ASSERT_NE(follow->artFacing, FollowBody::ArtFacing::Viewer);
        EXPECT_FALSE(Mirrored(pet));  // standing, the look is shown as drawn
        for (Case c : cases) {
            SCOPED_TRACE("direction " + std::to_string(c.direction));
            follow->SetRotat(90 - c.direction);
            EXPECT_EQ(pet->child(0)->transform()->localEulerAngles(),
                      Vector3(0, 90 - c.direction, 0));
            // No frame has run since SetRotat, so the mirroring must be settled inside that call;
            // the second check shows that the per-frame update agrees with it.
            EXPECT_EQ(ShowsLeft(pet), c.left) << "right after the turn";
            Frames(1);
            EXPECT_EQ(ShowsLeft(pet), c.left) << "a frame later";
        }
        // A turn set on the model directly (the runner faces right, a turntable turns) shows
        // from the next frame.
        pet->child(0)->transform()->SetLocalEulerAngles({0, 90, 0});
        Frames(1);
        EXPECT_FALSE(ShowsLeft(pet));
        // A turn of 250 is direction 90 - 250 = -160, the same as 200, so the pet must change
        // sides without SetRotat being called.
        pet->child(0)->transform()->SetLocalEulerAngles({0, 250, 0});
        Frames(1);
        EXPECT_TRUE(ShowsLeft(pet));
    }
    // A look drawn facing the viewer is never mirrored, whichever way the pet walks.
    GameObject* puppy = Make(PetType::puppy);
    ASSERT_EQ(puppy->GetComponent<FollowBody>()->artFacing, FollowBody::ArtFacing::Viewer);
    for (Case c : cases) {
        puppy->GetComponent<FollowBody>()->SetRotat(90 - c.direction);
        Frames(1);
        EXPECT_FALSE(Mirrored(puppy)) << "direction " << c.direction;
    }
}

TEST_F(PetModelTest, LungesGoTheWayThePetFaces) {
    for (PetType kind : {PetType::dog, PetType::cow}) {
        SCOPED_TRACE(std::string(GameDefine::ToName(kind)));
        GameObject* pet = Make(kind);
        auto* follow = pet->GetComponent<FollowBody>();
        for (float direction : {0.0f, 180.0f}) {
            // Direction 0 gives a turn of 90 and direction 180 gives -90. The same attack state
            // must then carry the picture to opposite sides.
            follow->SetRotat(90 - direction);
            pet->child(0)->GetComponent<Animator>()->Play("attack");
            Frames(24);  // mid-lunge
            // World positions are compared, so a mirror applied above the picture counts. Measured
            // from the pet's root, the number is the lunge alone.
            float x =
                pet->child(0)->child(1)->transform()->position().x - pet->transform()->position().x;
            if (direction == 0) {
                EXPECT_GT(x, 20.0f);
            } else {
                EXPECT_LT(x, -20.0f);
            }
        }
    }
}

TEST_F(PetModelTest, ATouchOnThePetReachesTheScreensCallback) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* slot = GameObject::Create("slot", canvas);
    slot->transform()->SetLocalPosition({-400, 0, 0});
    GameObject* pet = Make(PetType::chicken, slot);
    pet->transform()->SetLocalScale({0.5f, 0.5f, 1});
    // One frame lets the follow step place the model before touches are aimed at it.
    Frames(1);
    auto* follow = pet->GetComponent<FollowBody>();
    follow->Click();  // nothing stored yet: nothing happens

    std::vector<GameObject*> touched;
    follow->SetCall([&](GameObject* who) { touched.push_back(who); });
    // Input events carry screen pixels, so the canvas point is converted first. Press and release
    // go into separate frames, as a real tap would.
    auto tap = [](Vector2 canvasPoint) {
        Vector2 px = Screen::CanvasToScreen(canvasPoint);
        Input::Push({InputEvent::Type::PointerDown, px});
        Engine::Step(kFrame);
        Input::Push({InputEvent::Type::PointerUp, px});
        Engine::Step(kFrame);
    };
    tap({-400, 0});    // on the pet
    tap({-400, 200});  // above its head (touch area is 300 tall at half scale)
    tap({400, 0});     // elsewhere
    // One entry means both misses were ignored, and the callback receives the pet's root, not the
    // node that was hit.
    EXPECT_EQ(touched, std::vector<GameObject*>{pet});

    // The callback may be replaced, also from inside itself.
    int second = 0;
    follow->SetCall([&](GameObject*) {
        ++second;
        // The callback swaps itself out while it is running, so Click must cope with its stored
        // function being replaced mid-call. The second Click then finds nothing stored, and the
        // count stays at 1.
        follow->SetCall(nullptr);
    });
    follow->Click();
    follow->Click();
    EXPECT_EQ(second, 1);
}

}  // namespace
