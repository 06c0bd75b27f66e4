// The browser page's hooks: JavaScript in the page's Module object, none natively.
#include "engine/WebPage.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <array>
#endif

namespace engine::webpage {

#if defined(__EMSCRIPTEN__)
namespace {

// Module.ppMicrophone (web/page.js): it asks the browser, and keeps what the microphone
// delivers at the rate asked for until the frame takes it here.
class PageMicrophone : public CaptureDevice {
  public:
    // Closes the page's microphone if it is still open, so that it does not go on recording after
    // its device is gone.
    ~PageMicrophone() override { Close(); }

    // Success means only that the page has a microphone object and was asked to open it. Whether
    // the browser agrees comes later, through answer(), so a caller has to keep polling that. On
    // failure the sink is not taken over and the device stays closed.
    bool Open(int rate, bool mayAsk, std::function<void(const float*, size_t)> sink,
              std::string& error) override {
        // clang-format off
        const int ok = EM_ASM_INT({
            var m = Module['ppMicrophone'];
            if (!m) return 0;
            m.open($0, $1 !== 0);
            return 1;
        }, rate, mayAsk ? 1 : 0);
        // clang-format on
        if (!ok) {
            error = "the page has no microphone";
            return false;
        }
        sink_ = std::move(sink);
        open_ = true;
        return true;
    }

    // May be called repeatedly: the page is told only when Open had succeeded and no Close has
    // followed it. The page object is looked up again, since it may have gone in the meantime.
    void Close() override {
        if (open_)
            EM_ASM({
                if (Module['ppMicrophone']) Module['ppMicrophone'].close();
            });
        open_ = false;
    }

    // Turns the page's state into an answer: open is granted, refused carries the page's reason
    // number, and any other state means still waiting. The reason text is written only for a
    // refusal.
    Answer answer(std::string& why) override {
        // clang-format off
        const int state = EM_ASM_INT({
            var m = Module['ppMicrophone'];
            if (!m) return -1;
            return m.state === 'open' ? 0 : m.state === 'refused' ? m.reason : -2;
        });
        // clang-format on
        switch (state) {
            case 0:
                return Answer::Granted;
            // Negative, to stay clear of the page's reason numbers.
            case -2:
                return Answer::Waiting;
            case 1:
                why = "the browser or its user refused the microphone";
                break;
            case 2:
                why = "the browser found no microphone";
                break;
            case 3:
                why = "the page was not allowed the microphone before, and no one was asked";
                break;
            // Takes in a missing page object, which reads as -1, as well as reason numbers not
            // listed above.
            default:
                why = "the browser has no microphone input";
                break;
        }
        return Answer::Refused;
    }

    // Empties the page's store in blocks of at most 2048 samples: 5000 waiting samples arrive as
    // 2048, 2048 and 904.
    void Pump() override {
        if (!open_) return;
        for (;;) {
            // clang-format off
            const int n = EM_ASM_INT({
                var m = Module['ppMicrophone'];
                if (!m) return 0;
                var got = m.take($1);
                HEAPF32.set(got, $0 >> 2);
                return got.length;
            }, buffer_.data(), static_cast<int>(buffer_.size()));
            // clang-format on
            if (n <= 0) break;
            // The buffer is overwritten by the next round, so the sink has to use or copy the
            // samples before it returns.
            sink_(buffer_.data(), static_cast<size_t>(n));
            // A short block means the store is empty. After an exactly full one, another round is
            // needed to find out.
            if (static_cast<size_t>(n) < buffer_.size()) break;
        }
    }

  private:
    bool open_ = false;
    std::function<void(const float*, size_t)> sink_;
    // The page writes straight into this memory through HEAPF32, which is indexed in floats; hence
    // the byte address is shifted right by 2.
    std::array<float, 2048> buffer_{};
};

}  // namespace
#endif

std::unique_ptr<CaptureDevice> MakeCaptureDevice() {
#if defined(__EMSCRIPTEN__)
    return std::make_unique<PageMicrophone>();
#else
    return nullptr;
#endif
}

// The page's value counts only when it is strictly true or false; anything else, such as a value
// not set yet, leaves the answer open.
std::optional<bool> StorageKept() {
#if defined(__EMSCRIPTEN__)
    // clang-format off
    const int kept = EM_ASM_INT({
        var k = Module['ppStorageKept'];
        return k === true ? 1 : k === false ? 0 : -1;
    });
    // clang-format on
    if (kept >= 0) return kept == 1;
#endif
    return std::nullopt;
}

// Only leaves a flag for the page to read; it does not end the app itself.
void QuitToStartPage() {
#if defined(__EMSCRIPTEN__)
    EM_ASM({ Module['ppQuit'] = true; });
#endif
}

}  // namespace engine::webpage
