// The window backend's microphone: SDL's audio capture in mono floats.
#include <SDL.h>

#include "engine/Microphone.h"

namespace engine {
namespace {

// Open starts an SDL capture device whose callback passes each block of samples to the caller's
// sink on SDL's audio thread, until Close or destruction ends it.
class SdlCapture : public CaptureDevice {
  public:
    ~SdlCapture() override { Close(); }

    bool Open(int rate, bool /*mayAsk*/, std::function<void(const float*, size_t)> sink,
              std::string& error) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        audioUp_ = true;
        // Set before the device opens, because the callback reads it from another thread.
        sink_ = std::move(sink);
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = &SdlCapture::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // SDL converts to the format asked for; the device runs at its own.
        device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (device_ == 0) {
            // Copied before Close, whose SDL calls could replace the error text.
            error = SDL_GetError();
            Close();
            return false;
        }
        // SDL opens a device paused, so no samples arrive until this call.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Close() override {
        // Waits for a running callback to finish, so the sink is not called afterwards.
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
        // SDL counts subsystem starts, so this undoes only Open's own and playback elsewhere keeps
        // running.
        if (audioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioUp_ = false;
    }

  private:
    static void SDLCALL Callback(void* self, Uint8* stream, int len) {
        auto* c = static_cast<SdlCapture*>(self);
        // len counts bytes: 2048 bytes make 512 mono samples.
        c->sink_(reinterpret_cast<const float*>(stream), static_cast<size_t>(len) / sizeof(float));
    }

    SDL_AudioDeviceID device_ = 0;
    bool audioUp_ = false;
    std::function<void(const float*, size_t)> sink_;
};

}  // namespace

std::unique_ptr<CaptureDevice> MakeSdlCaptureDevice() {
    return std::make_unique<SdlCapture>();
}

}  // namespace engine
