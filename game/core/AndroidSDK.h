// The bridge to the app's Android activity: numbered requests out, short text messages back.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"

// The one call the app makes into its activity. An Android build puts the JNI call of the
// activity's "JavaGetForKesto" here; the desktop build answers with stand-ins. Answers come
// back on the main thread through AndroidSDK::KestoGetForjava.
class ActivityBridge {
  public:
    virtual ~ActivityBridge() = default;
    virtual void JavaGetForKesto(int index) = 0;
};

class AndroidSDK : public engine::Component {
  public:
    using Factory = std::function<std::unique_ptr<ActivityBridge>()>;

    AndroidSDK();
    ~AndroidSDK() override;

    // The registered bridge, set when it starts; cleared when that bridge goes away.
    static engine::Ref<AndroidSDK> Instance;

    // Chooses how the activity is reached on first use (tests, platform builds); an empty
    // factory restores the build's own.
    static void SetActivityFactory(Factory factory);

    // Registers Instance and sends request 3.
    void Start() override;

    // Sends a request to the activity, which is looked up on the first request.
    void CallJava(int index);
    // Asks for the banner: request 4, once per bridge.
    void ShowBanner();
    // Asks for a rewarded ad: call becomes the reward callback, then request 1.
    void LookAD(std::function<void()> call);
    // The activity's messages: "2" runs the reward callback (it stays registered), "3" sets
    // InfoFlag; every other message changes nothing. Each is logged first.
    void KestoGetForjava(const std::string& msg);

    // The reward callback of the last rewarded-ad request.
    std::function<void()> _backCall;
    // 3 once the activity has asked for the information panel.
    int InfoFlag = 0;
    // Whether the banner has been requested.
    bool _showBanner = false;
    // The activity, reached on the first request and kept for the bridge's life.
    std::unique_ptr<ActivityBridge> jo;
};

// The desktop stand-in for the activity: request 1 shows a labelled demo ad with a 5 second
// countdown and answers "2" once it has been watched to the end (nothing when it is closed
// early); request 3 answers "3" when the settings store holds "info_panel" = 1; request 4
// (the banner) does nothing.
std::unique_ptr<ActivityBridge> MakeDesktopActivity();
