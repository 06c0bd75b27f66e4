// The writing animation service: reveal tables, one-glyph and whole-letter writing.
#include "game/widgets/LetterWrite.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "game/core/SoundManager.h"
#include "game/widgets/LetterPicture.h"

// Animates writing by tweening "_Alpha" on a reveal material from 0 to a value looked up per
// picture. Write handles one picture and StartWrite a whole letter; both go through Reveal, which
// sizes the image, sets the field and starts the tween. For a letter, the end of each tween calls
// WriteNext, which starts the next glyph from the letter, image and material stored by StartWrite.
// The list of running tweens lets a new reveal stop an older one on the same material.
engine::Ref<LetterWrite> LetterWrite::Instance;

// End values of "_Alpha" for pictures 1 to 34 (the tone marks 27 on share one value).
const std::array<float, LetterWrite::kAlphaCount> LetterWrite::letterAlpha = {
    150, 170, 190, 101, 130, 201, 180, 165, 180, 152, 185, 150, 140, 100, 205, 166, 175,
    136, 185, 160, 100, 180, 135, 150, 150, 180, 180, 180, 180, 180, 180, 180, 180, 180,
};

// Writing time of pictures 1 to 32, in seconds.
const std::array<float, LetterWrite::kDurationCount> LetterWrite::writeDuration = [] {
    std::array<float, kDurationCount> d{};
    d.fill(3.0f);
    return d;
}();

namespace {

constexpr const char* kWriteSound = "game/write1";

void LogLine(const std::string& line) {
    engine::Log::Info("letter write: " + line);
}

}  // namespace

engine::MaterialPtr MakeWritingMaterial(engine::Color written, engine::Color unwritten) {
    auto mat = std::make_shared<engine::Material>("reveal");
    mat->SetMainTexture(nullptr);
    mat->SetFloat("_Alpha", 0);
    mat->SetColor("_Color", written);
    mat->SetColor("_ColorBg", unwritten);
    return mat;
}

void LetterWrite::Awake() {
    letterTexture.clear();
    for (int n = 1; n <= kFieldCount; ++n) {
        // The result is stored whatever it is, so picture n stays at index n - 1, where Field
        // looks for it.
        letterTexture.push_back(engine::Resources::LoadTexture("write/" + std::to_string(n)));
    }
}

void LetterWrite::OnEnable() {
    // A later instance leaves the first in place, and only the registered one is kept across scene
    // loads.
    if (Instance) return;
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

float LetterWrite::EndValue(int picture) {
    // Picture 1 reads index 0 and gives 150; picture 34 reads the last entry; 0 and 35 give 0.
    return picture >= 1 && picture <= kAlphaCount ? letterAlpha[static_cast<size_t>(picture - 1)]
                                                  : 0.0f;
}

float LetterWrite::Duration(int picture) {
    return picture >= 1 && picture <= kDurationCount
               ? writeDuration[static_cast<size_t>(picture - 1)]
               : 0.0f;
}

engine::TexturePtr LetterWrite::Field(int picture) const {
    if (picture < 1 || picture > static_cast<int>(letterTexture.size())) return nullptr;
    return letterTexture[static_cast<size_t>(picture - 1)];
}

bool LetterWrite::Reveal(engine::Image* img, const engine::MaterialPtr& mat, int picture,
                         std::function<void()> done) {
    // A zero duration marks a picture that cannot be written. Picture 33, for example, has an end
    // value of 180 but lies past the 32 durations, so it is refused here. Nothing has been changed
    // yet and done has not run, so the caller must carry on by itself.
    if (Duration(picture) <= 0) {
        LogLine("picture " + std::to_string(picture) + " has no writing");
        return false;
    }
    engine::TexturePtr field = Field(picture);
    engine::Vector2 size =
        field ? engine::Vector2(static_cast<float>(field->width), static_cast<float>(field->height))
              : engine::Vector2();
    img->transform()->SetSizeDelta(size);
    mat->SetMainTexture(field);
    mat->SetFloat("_Alpha", 0);

    // A reveal still running on this material is replaced: two tweens would fight over
    // "_Alpha" and the older one would report an end that no longer applies.
    std::erase_if(_running, [&](auto& entry) {
        auto owner = entry.first.lock();
        // The same pass drops entries whose material is gone or whose tween has ended, which keeps
        // the list from growing.
        if (!owner || !entry.second->active()) return true;
        if (owner == mat) {
            entry.second->Kill();
            return true;
        }
        return false;
    });
    // The tween holds the material weakly, so a running reveal does not keep it alive; once it is
    // gone, the updates do nothing.
    std::weak_ptr<engine::Material> weak = mat;
    engine::TweenPtr tween = engine::Tweens::Float(
        0, EndValue(picture), Duration(picture),
        [weak](float v) {
            if (auto m = weak.lock()) m->SetFloat("_Alpha", v);
        },
        img->gameObject());
    tween->SetEase(engine::Ease::OutQuad)->OnComplete(std::move(done));
    _running.emplace_back(mat, tween);
    return true;
}

void LetterWrite::Write(engine::Image* img, int imgIndex, std::function<void()> end) {
    if (SoundManager* sound = SoundManager::Instance.get()) {
        sound->PlayAudio(kWriteSound, false, nullptr);
    }
    if (!img) {
        LogLine("no image to write picture " + std::to_string(imgIndex) + " on");
        // The end is still reported, so a caller waiting for it to go on is not left hanging.
        if (end) end();
        return;
    }
    _img = img;
    if (!img->material) {
        // An image without a writing material gets one, so the glyph still shows.
        img->material = MakeWritingMaterial();
    }
    _mat = img->material;
    auto finish = [end = std::move(end)] {
        if (end) end();
    };
    // Reveal receives a copy of finish, so it can still be called here when the reveal is refused;
    // end runs once on either path.
    if (!Reveal(img, _mat, imgIndex, finish)) finish();
}

void LetterWrite::StartWrite(engine::Image* img, const LetterPtr& letter, engine::Color colorBg,
                             engine::Color colorWrite, std::function<void()> end) {
    endCall = std::move(end);
    auto* own = GetComponent<engine::Image>();
    _mat = own ? own->material : nullptr;
    // The material of an image on the service's own object comes first; the target's material is
    // only the fallback.
    if (!_mat && img) _mat = img->material;
    _img = img;
    _letter = letter;
    if (!_mat || !img || !letter) {
        LogLine("nothing to write with: no material, image or letter");
        return;
    }
    img->material = _mat;
    _mat->SetColor("_Color", colorWrite);
    _mat->SetColor("_ColorBg", colorBg);
    WriteNext(0);
}

// Starts the first writable glyph at or after position and returns; its completion calls this
// again with the next index. For the entries "3", "x", "5", picture 3 is written, "x" is skipped,
// then picture 5 is written, and endCall runs after about 6 seconds. If no entry can be written,
// endCall runs at once.
void LetterWrite::WriteNext(size_t position) {
    engine::Image* img = _img.get();
    if (!img || !_letter || !_mat) return;
    for (; position < _letter->sprite.size(); ++position) {
        int n = 0;
        if (!letter_picture::ParseNumber(_letter->sprite[position], n)) continue;
        // The service may be gone by the time the glyph is finished, so the callback goes through
        // a reference it can test instead of a bare this.
        engine::Ref<LetterWrite> self(this);
        size_t next = position + 1;
        if (Reveal(img, _mat, n, [self, next] {
                if (LetterWrite* service = self.get()) service->WriteNext(next);
            })) {
            return;
        }
    }
    if (endCall) endCall();
}
