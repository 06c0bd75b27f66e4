// The capture input: the device's microphone, opened only when asked, and samples fed as if
// spoken (play scripts and tests), which arrive on the engine clock at their own pace. What
// is captured stays in a fixed ring in memory: nothing is kept after it is read, nothing is
// written anywhere.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The device under the microphone (the window backend's audio capture, the browser page's).
class CaptureDevice {
  public:
    // What the device's user said about capturing. A browser asks its user, and the answer
    // comes frames after Open; other devices have it at Open.
    enum class Answer { Waiting, Granted, Refused };

    virtual ~CaptureDevice() = default;
    // Starts capturing mono floats at `rate`, handing each block to `sink` (on the device's
    // own thread, or in Pump). False with a reason when there is no device or it was refused.
    // A device that asks its user does so only when `mayAsk` (someone is there to answer);
    // otherwise it opens only what its user allowed before.
    virtual bool Open(int rate, bool mayAsk, std::function<void(const float*, size_t)> sink,
                      std::string& error) = 0;
    virtual void Close() = 0;
    // The answer so far, with the reason when refused.
    virtual Answer answer(std::string& why) {
        (void)why;
        return Answer::Granted;
    }
    // Hands what has arrived to the sink (a device without a thread of its own).
    virtual void Pump() {}
};

// SDL's audio capture (the window backend and the browser).
std::unique_ptr<CaptureDevice> MakeSdlCaptureDevice();

class Microphone {
  public:
    static constexpr int kRate = 16000;
    // Eight seconds of room; an attempt is at most a few seconds long.
    static constexpr size_t kRingSamples = kRate * 8;

    static Microphone& Get();

    // The device opener; null means no device (headless). The window backend installs one.
    static void SetDeviceFactory(std::function<std::unique_ptr<CaptureDevice>()> factory);
    // When fed input is expected (a play script that speaks), opening succeeds without a
    // device, and no device is opened: scripted play listens to the script, not the room.
    void AllowFedInput(bool on) { fedAllowed_ = on; }

    // Opens the input; false (with the reason in `error`) when no device can be opened and fed
    // input is not allowed. Opening an open input does nothing. `mayAsk`: the device may ask
    // its user (a parent is there to answer).
    bool Open(std::string& error, bool mayAsk = false);
    void Close();
    bool isOpen() const { return open_; }
    // Whether a real device is capturing.
    bool hasDevice() const { return device_ != nullptr; }
    // The device's answer (Granted for fed input).
    CaptureDevice::Answer answer(std::string& why) const;

    // Queues samples as if spoken from now on, at their own rate (resampled to kRate).
    void Feed(std::span<const float> samples, int rate);
    // Whether fed samples are still arriving.
    bool feeding() const;

    // Moves the samples that have arrived since the last call into `out` (as many as fit);
    // returns how many. Without an open input nothing arrives.
    size_t Read(std::span<float> out);
    // Samples the input has delivered since it was opened (a device that never delivers any
    // was refused without saying so, as a browser does).
    size_t delivered() const { return head_.load(std::memory_order_acquire) - openedAt_; }
    // Forgets everything captured so far (the start of an attempt).
    void Discard();

    // Back to closed with nothing queued (tests).
    void Reset();

  private:
    void Push(const float* s, size_t n);  // the device's thread

    std::unique_ptr<CaptureDevice> device_;
    bool open_ = false;
    bool fedAllowed_ = false;
    // The ring: written by the device thread (or the feed), read by the frame.
    std::vector<float> ring_ = std::vector<float>(kRingSamples);
    std::atomic<size_t> head_{0};  // total samples written
    std::atomic<size_t> tail_{0};  // total samples read
    size_t openedAt_ = 0;          // head_ when opened
    // Fed samples and when they began to arrive.
    std::vector<float> fed_;
    size_t fedSent_ = 0;
    double fedStart_ = 0;
};

}  // namespace engine
