// The Android bridge: requests to the activity and the messages it sends back.
#include "game/core/AndroidSDK.h"

#include "engine/Log.h"

// Carries numbered requests to the activity and acts on the text it sends back. Requests go
// through CallJava, which obtains the activity on first need and keeps it in jo; answers arrive at
// KestoGetForjava, possibly before CallJava has returned.
engine::Ref<AndroidSDK> AndroidSDK::Instance;

namespace {

AndroidSDK::Factory& ChosenFactory() {
    static AndroidSDK::Factory factory;
    return factory;
}

}  // namespace

AndroidSDK::AndroidSDK() = default;

AndroidSDK::~AndroidSDK() {
    // Only the registered bridge clears Instance, so destroying an older one leaves its successor
    // reachable.
    if (Instance == this) Instance = nullptr;
}

void AndroidSDK::SetActivityFactory(Factory factory) {
    ChosenFactory() = std::move(factory);
}

void AndroidSDK::Start() {
    // Must precede the request: the desktop activity answers 3 inside the call, and its reply
    // travels through Instance.
    Instance = this;
    CallJava(3);
}

void AndroidSDK::CallJava(int index) {
    engine::Log::Info("AndroidSDK: request " + std::to_string(index));
    if (!jo) {
        auto& factory = ChosenFactory();
        // Runs only while jo is empty, so a factory chosen later doesn't replace an activity
        // already held.
        jo = factory ? factory() : MakeDesktopActivity();
        if (!jo) {
            engine::Log::Info("AndroidSDK: no activity to reach");
            return;
        }
    }
    jo->JavaGetForKesto(index);
}

void AndroidSDK::ShowBanner() {
    if (_showBanner) return;
    _showBanner = true;
    CallJava(4);
}

void AndroidSDK::LookAD(std::function<void()> call) {
    _backCall = std::move(call);
    CallJava(1);
}

void AndroidSDK::KestoGetForjava(const std::string& msg) {
    engine::Log::Info("AndroidSDK: message \"" + msg + "\"");
    if (msg == "2") {
        if (_backCall) {
            auto call = _backCall;  // the callback may register a new one
            call();
        }
    } else if (msg == "3") {
        InfoFlag = 3;
    }
}
