// The pet templates: the model's parts and the 24 motions that drive them.
#include "game/widgets/PetTemplates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/content/GameDefine.h"
#include "game/widgets/FollowBody.h"
#include "game/widgets/PetManeger.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using GameDefine::PetType;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFeetY = -150.0f;  // where the pet stands, in model space
constexpr Vector2 kMeshSize{320, 320};
constexpr Vector2 kShadowSize{250, 90};
constexpr float kShadowY = kFeetY + 26;  // the looks stand a little above their frame's foot
constexpr Vector2 kTouchSize{260, 300};

// What a motion does to the parts at one moment. x and tilt are toward the way the pet
// faces (tilt > 0 leans the nose down); ax and spin are fixed directions.
struct Pose {
    float x = 0, ax = 0, y = 0;
    float tilt = 0, spin = 0;
    float sx = 1, sy = 1;
    float shadow = 1;
    const char* fx = "";
};

float Wave(float t, float period, float phase = 0) {
    return std::sin(2 * kPi * (t / period + phase));
}
float Hop(float t, float period) {
    return std::fabs(std::sin(kPi * t / period));
}
float Frac(float t, float period) {
    float p = t / period;
    return p - std::floor(p);
}
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float Arc(float q) {
    return 4 * q * (1 - q);
}  // 0 -> 1 -> 0 over q in [0, 1]

using Motion = Pose (*)(float t);

// The motions, in the order of the catalogue's state names.
const std::array<Motion, PetManeger::kAnimaCount> kMotions = {
    // idle_01: calm breathing
    [](float t) {
        Pose p;
        p.sy = 1 + 0.03f * Wave(t, 2.0f);
        p.sx = 1 - 0.015f * Wave(t, 2.0f);
        return p;
    },
    // idle_02: a slow sway, looking about
    [](float t) {
        Pose p;
        p.spin = 4 * Wave(t, 2.4f);
        p.x = 4 * Wave(t, 2.4f, 0.25f);
        return p;
    },
    // idle_03: shifting its weight from foot to foot
    [](float t) {
        Pose p;
        p.ax = 6 * Wave(t, 1.6f);
        p.spin = -2 * Wave(t, 1.6f);
        p.sy = 1 + 0.02f * Wave(t, 0.8f);
        return p;
    },
    // attack: crouch, lunge forward, settle back
    [](float t) {
        Pose p;
        float q = Frac(t, 0.9f);
        if (q < 0.3f) {
            float k = q / 0.3f;
            p.x = -12 * k, p.sy = 1 - 0.12f * k, p.sx = 1 + 0.06f * k, p.tilt = -6 * k;
        } else if (q < 0.45f) {
            float k = (q - 0.3f) / 0.15f;
            p.x = -12 + 72 * k, p.sy = 0.88f + 0.17f * k, p.sx = 1.06f - 0.06f * k;
            p.tilt = -6 + 22 * k;
        } else {
            float k = (q - 0.45f) / 0.55f;
            k = k * (2 - k);
            p.x = 60 * (1 - k), p.tilt = 16 * (1 - k), p.sy = 1.05f - 0.05f * k;
        }
        return p;
    },
    // death: topples over backwards once and lies still
    [](float t) {
        Pose p;
        float k = Clamp01(t / 0.7f);
        k = k * k;
        p.tilt = -90 * k;
        p.y = -10 * k;
        p.sy = 1 - 0.1f * k;
        p.shadow = 1 + 0.4f * k;
        if (t > 0.7f && t < 0.9f) p.y += 6 * std::sin(kPi * (t - 0.7f) / 0.2f);
        return p;
    },
    // digging: nose down, scrabbling fast
    [](float t) {
        Pose p;
        p.tilt = 22 + 4 * Wave(t, 0.25f);
        p.y = -14 + 4 * Hop(t, 0.125f);
        p.x = 6;
        p.sx = 1.03f;
        return p;
    },
    // eat: nodding down to the food
    [](float t) {
        Pose p;
        float n = 0.5f - 0.5f * std::cos(2 * kPi * t / 0.6f);
        p.tilt = 18 * n;
        p.y = -6 * n;
        p.sy = 1 - 0.04f * n;
        return p;
    },
    // glum: slumped, sighing slowly
    [](float t) {
        Pose p;
        p.sy = 0.9f - 0.02f * Wave(t, 3.0f);
        p.sx = 1.04f;
        p.tilt = 10;
        p.y = -6 - 3 * Wave(t, 3.0f);
        p.shadow = 1.05f;
        return p;
    },
    // happy: hops with a full spin
    [](float t) {
        Pose p;
        float q = Frac(t, 1.0f);
        p.y = 50 * Arc(q);
        p.spin = 360 * q;
        p.shadow = 1 - 0.4f * Arc(q);
        return p;
    },
    // hit: knocked back, wobbling
    [](float t) {
        Pose p;
        float d = std::exp(-5 * t);
        p.x = -34 * d;
        p.spin = 14 * d * Wave(t, 0.16f);
        p.sx = 1 - 0.1f * d;
        if (t < 0.6f) p.fx = "!";
        return p;
    },
    // jump: crouch, leap high, land with a squash
    [](float t) {
        Pose p;
        float q = Frac(t, 1.1f);
        if (q < 0.2f) {
            float k = q / 0.2f;
            p.sy = 1 - 0.18f * k, p.sx = 1 + 0.1f * k;
        } else if (q < 0.75f) {
            float a = (q - 0.2f) / 0.55f;
            p.y = 140 * Arc(a);
            p.sy = 1.06f, p.sx = 0.96f;
            p.tilt = -8 + 16 * a;
            p.shadow = 1 - 0.5f * Arc(a);
        } else {
            float k = (q - 0.75f) / 0.25f;
            p.sy = 0.86f + 0.14f * k, p.sx = 1.08f - 0.08f * k;
        }
        return p;
    },
    // jumpy: quick little hops in place
    [](float t) {
        Pose p;
        float h = Hop(t, 0.36f);
        p.y = 34 * h;
        p.sy = 1 + 0.05f * h;
        p.shadow = 1 - 0.25f * h;
        return p;
    },
    // licking: head down, little quick licks
    [](float t) {
        Pose p;
        p.tilt = 12 + 5 * Wave(t, 0.4f);
        p.sx = 1 + 0.03f * Wave(t, 0.2f);
        p.y = -4;
        return p;
    },
    // run: long bounds, leaning forward
    [](float t) {
        Pose p;
        float h = Hop(t, 0.42f);
        p.y = 46 * h;
        p.tilt = 12 - 8 * Wave(t, 0.42f, 0.25f);
        p.sx = 1.08f;
        p.sy = 0.95f + 0.08f * h;
        p.shadow = 1 - 0.3f * h;
        return p;
    },
    // shaking: a fast shake from side to side
    [](float t) {
        Pose p;
        p.ax = 9 * Wave(t, 0.09f);
        p.spin = 7 * Wave(t, 0.09f, 0.25f);
        p.sy = 1 - 0.03f * Wave(t, 0.045f);
        return p;
    },
    // sitting: down on its haunches, upright
    [](float t) {
        Pose p;
        p.sy = 0.84f + 0.015f * Wave(t, 2.2f);
        p.sx = 1.08f;
        p.y = -4;
        p.tilt = -6;
        return p;
    },
    // sleeping: curled low, breathing slowly
    [](float t) {
        Pose p;
        p.sy = 0.72f + 0.04f * Wave(t, 3.2f);
        p.sx = 1.16f - 0.02f * Wave(t, 3.2f);
        p.y = -6;
        p.shadow = 1.15f;
        p.fx = "Z z z";
        return p;
    },
    // swim: bobbing and paddling
    [](float t) {
        Pose p;
        p.y = 12 * Wave(t, 1.3f);
        p.spin = 7 * Wave(t, 1.3f, 0.25f);
        p.x = 8 * Wave(t, 0.65f);
        p.shadow = 0.6f;
        return p;
    },
    // voice: head up, a bark in each beat
    [](float t) {
        Pose p;
        float b = std::max(0.0f, 1 - Frac(t, 0.7f) / 0.3f);
        p.sy = 1 + 0.14f * b;
        p.sx = 1 - 0.05f * b;
        p.tilt = -12 * b;
        return p;
    },
    // walk: a waddle
    [](float t) {
        Pose p;
        p.spin = 7 * Wave(t, 0.5f);
        p.y = 8 * Hop(t, 0.25f);
        return p;
    },
    // walk_back: a smaller waddle, going away
    [](float t) {
        Pose p;
        p.spin = 4 * Wave(t, 0.6f);
        p.y = 5 * Hop(t, 0.3f);
        p.sx = p.sy = 0.94f + 0.02f * Wave(t, 0.3f);
        return p;
    },
    // walk_left: waddling, leaning left
    [](float t) {
        Pose p;
        p.ax = -8;
        p.spin = 4 + 6 * Wave(t, 0.5f);
        p.y = 8 * Hop(t, 0.25f);
        return p;
    },
    // walk_right: waddling, leaning right
    [](float t) {
        Pose p;
        p.ax = 8;
        p.spin = -4 + 6 * Wave(t, 0.5f);
        p.y = 8 * Hop(t, 0.25f);
        return p;
    },
    // wash: scrubbing itself, squeezing and stretching
    [](float t) {
        Pose p;
        p.sx = 1 + 0.07f * Wave(t, 0.22f);
        p.sy = 1 - 0.07f * Wave(t, 0.22f);
        p.spin = 5 * Wave(t, 0.44f);
        p.y = -3;
        return p;
    },
};

// How long each motion plays, in motion time, before the pet stands idle again; 0 for the
// motions that go on until the next one (standing, walking, running).
constexpr std::array<float, PetManeger::kAnimaCount> kOnceFor = {
    0,     0, 0,     // idle_01, idle_02, idle_03
    0.9f,            // attack: one lunge
    1.6f,            // death: topples, lies a moment, gets up
    1.0f,            // digging
    1.2f,            // eat: two nods
    3.0f,            // glum: one sigh
    1.0f,            // happy: one spinning hop
    0.8f,            // hit
    1.1f,            // jump
    0.72f,           // jumpy: two hops
    1.2f,            // licking
    0,               // run
    0.72f,           // shaking
    2.2f,            // sitting
    3.2f,            // sleeping: one breath
    1.3f,            // swim: one stroke
    1.4f,            // voice: two barks
    0,     0, 0, 0,  // walk, walk_back, walk_left, walk_right
    0.88f,           // wash
};

using Facing = FollowBody::ArtFacing;

struct KindLook {
    float tempo;    // small animals move quicker, big ones slower
    Facing facing;  // which way the picture faces as drawn
};

// Indexed by PetType value.
constexpr std::array<KindLook, GameDefine::kPetTypeCount> kKinds = {{
    {1.15f, Facing::Viewer},  // puppy
    {1.25f, Facing::Left},    // chicken
    {1.2f, Facing::Left},     // duck
    {1.1f, Facing::Viewer},   // cat
    {1.0f, Facing::Left},     // dog
    {0.95f, Facing::Left},    // pony
    {0.95f, Facing::Viewer},  // pig
    {1.0f, Facing::Left},     // goat
    {0.95f, Facing::Left},    // sheep
    {0.85f, Facing::Viewer},  // cow
}};

// Lays a pose onto the model's parts.
void Apply(GameObject& model, const Pose& p, Facing facing) {
    if (model.childCount() < 4) return;
    engine::Transform* mesh = model.child(1)->transform();
    Vector3 e = mesh->localEulerAngles();
    float turn = model.transform()->localEulerAngles().y;
    float fwd = FollowBody::HeadsLeftInModel(turn, facing) ? -1.0f : 1.0f;
    mesh->SetLocalPosition({fwd * p.x + p.ax, kFeetY + p.y, 0});
    mesh->SetLocalEulerAngles({e.x, e.y, -fwd * p.tilt + p.spin});
    mesh->SetLocalScale({p.sx, p.sy, 1});
    model.child(0)->transform()->SetLocalScale({p.shadow, p.shadow, 1});
    if (auto* fx = model.child(3)->GetComponent<engine::Text>()) {
        fx->text = p.fx;
        model.child(3)->transform()->SetLocalPosition({110, 130 + p.y, 0});
    }
}

engine::SpritePtr ShadowSprite() {
    static engine::SpritePtr made;
    if (auto s = engine::Resources::LoadSprite("pets/shadow")) return s;
    if (made) return made;
    // A soft ellipse, darkest in the middle, made once when the picture is missing.
    const int w = 128, h = 32;
    std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float dx = (x + 0.5f - w / 2.0f) / (w / 2.0f), dy = (y + 0.5f - h / 2.0f) / (h / 2.0f);
            float r = std::sqrt(dx * dx + dy * dy);
            float a = Clamp01(1 - r);
            size_t i = static_cast<size_t>((y * w + x) * 4);
            rgba[i + 3] = static_cast<unsigned char>(std::lround(255 * a * a * 0.6f));
        }
    }
    made = std::make_shared<engine::Sprite>();
    made->path = "pets/shadow_soft";
    made->texture = engine::Resources::MakeTexture(made->path, w, h, std::move(rgba));
    return made;
}

GameObject* BuildPet(PetType kind, GameObject* parent) {
    const std::string name(GameDefine::ToName(kind));
    const KindLook look = kKinds[static_cast<size_t>(kind)];

    GameObject* root = GameObject::Create(name, parent);
    root->transform()->SetSizeDelta({300, 320});

    GameObject* model = GameObject::Create("model", root);
    model->transform()->SetLocalPosition({0, 0, -500});

    GameObject* shadow = GameObject::Create("shadow", model);
    shadow->transform()->SetSizeDelta(kShadowSize);
    shadow->transform()->SetLocalPosition({0, kShadowY, 0});
    auto* shadowImg = shadow->AddComponent<engine::Image>();
    shadowImg->sprite = ShadowSprite();
    shadowImg->color = {1, 1, 1, 0.8f};
    shadowImg->raycastTarget = false;
    shadowImg->fillWithoutSprite = false;

    GameObject* mesh = GameObject::Create("mesh", model);
    mesh->transform()->SetSizeDelta(kMeshSize);
    mesh->transform()->SetPivot({0.5f, 0.0f});
    mesh->transform()->SetLocalPosition({0, kFeetY, 0});
    auto* meshImg = mesh->AddComponent<engine::Image>();
    meshImg->material = PetManeger::PetMaterial(kind);
    meshImg->preserveAspect = true;
    meshImg->raycastTarget = false;
    meshImg->fillWithoutSprite = false;

    GameObject* touch = GameObject::Create("touch", model);
    touch->transform()->SetSizeDelta(kTouchSize);
    touch->transform()->SetLocalPosition({0, kFeetY + kTouchSize.y / 2, 0});
    auto* touchImg = touch->AddComponent<engine::Image>();
    touchImg->color = engine::Color::Clear();
    touchImg->raycastTarget = true;

    GameObject* fx = GameObject::Create("fx", model);
    fx->transform()->SetSizeDelta({200, 80});
    auto* fxText = fx->AddComponent<engine::Text>();
    fxText->font = engine::FontFace::Sans;
    fxText->fontSize = 52;
    fxText->bold = true;
    fxText->color = engine::Color::Bytes(40, 70, 150);

    auto* follow = root->AddComponent<FollowBody>();
    follow->targetObj = root;
    follow->followObj = model;
    follow->pet = kind;
    follow->artFacing = look.facing;

    engine::Ref<FollowBody> followRef(follow);
    touch->AddComponent<engine::Button>()->AddListener([followRef] {
        if (FollowBody* f = followRef.get()) f->Click();
    });

    auto* animator = model->AddComponent<engine::Animator>();
    const std::string idle(PetManeger::kAnimaNames[0]);
    for (size_t i = 0; i < kMotions.size(); ++i) {
        Motion motion = kMotions[i];
        const float once = kOnceFor[i] / look.tempo;
        animator->AddState(
            std::string(PetManeger::kAnimaNames[i]),
            [motion, look](GameObject& m, float t) {
                Apply(m, motion(t * look.tempo), look.facing);
            },
            once, once > 0 ? idle : std::string());
    }
    animator->Play(std::string(PetManeger::kAnimaNames[0]));
    return root;
}

}  // namespace

void RegisterPetTemplates() {
    for (int i = 0; i < GameDefine::kPetTypeCount; ++i) {
        auto kind = static_cast<PetType>(i);
        engine::Resources::RegisterTemplate(
            "prefab/pet/" + std::string(GameDefine::ToName(kind)),
            [kind](GameObject* parent) { return BuildPet(kind, parent); });
    }
}
