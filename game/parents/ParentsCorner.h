// The parents' corner service: the gate a pre-reader cannot pass by chance, the corner's pages
// (sound, play time, progress, backups), the daily play-time reminder with its rest screen,
// and the star and play-time tallies the corner shows. It lives for the whole run.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "game/parents/Backups.h"

class DataManager;

namespace parents {

// Settings store keys of the corner (the saved progress document is not touched).
inline constexpr const char* kMusicKey = "parents.music";        // 1 on (default), 0 off
inline constexpr const char* kVolumeKey = "parents.volume";      // effects and voice, 0-100
inline constexpr const char* kReminderKey = "parents.reminder";  // minutes: 0 (off), 15, 20, 30
inline constexpr const char* kPlayDayKey = "parents.playDay";    // "yyyy-MM-dd" of the count
inline constexpr const char* kPlaySecondsKey = "parents.playSeconds";
inline constexpr const char* kStarsEarnedKey = "parents.starsEarned";
inline constexpr const char* kStarsSpentKey = "parents.starsSpent";

inline constexpr int kReminderChoices[] = {0, 15, 20, 30};
inline constexpr int kVolumeStep = 25;

// Names of the objects the corner builds, for layouts, tests and play scripts.
inline constexpr const char* kGatePanel = "ParentsGate";
inline constexpr const char* kCornerPanel = "ParentsCorner";
inline constexpr const char* kRestPanel = "RestScreen";
inline constexpr const char* kRestSound = "parents/rest";
// Said when the gate opens: what it is for (the question itself is never said).
inline constexpr const char* kAskParentsClip = "guide/ask-parents";

class ParentsCorner : public engine::Component {
  public:
    static engine::Ref<ParentsCorner> Instance;

    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // The gate: a multiplication of two numbers from 2 to 9 written in words (三乘以七), whose
    // product's digits are to be tapped on a keypad, beyond a young child who reads the
    // numbers. onPass runs once the right digits were tapped in order; closing the gate runs
    // nothing.
    void OpenGate(std::function<void()> onPass);
    bool gateOpen() const;
    // The digits the gate asks for now (empty while it is closed); for play scripts.
    const std::string& gateDigits() const { return _gateDigits; }
    // The question as shown, for example "三乘以七等于几？".
    const std::string& gateQuestion() const { return _gateQuestion; }
    // A tap on keypad digit d (the keypad's buttons call it).
    void GateDigit(int d);
    void CloseGate();

    // The corner itself (after the gate) and its pages.
    void OpenCorner();
    void CloseCorner();
    bool cornerOpen() const;
    void ShowPage(int page);  // 0 sound, 1 time, 2 progress, 3 backups, 4 practice

    // Sound settings, applied at once and kept.
    bool musicOn() const { return _musicOn; }
    int volume() const { return _volume; }
    void SetMusic(bool on);
    // Listening to the child read (the microphone opens when it is turned on).
    bool listenOn() const;
    void SetListen(bool on);
    void SetVolume(int percent);

    // Play time of today (seconds with the window focused) and the reminder.
    double playSeconds() const { return _playSeconds; }
    int reminderMinutes() const { return _reminder; }
    void SetReminder(int minutes);
    bool restShown() const;

    // The backups page's actions. Their disk work runs on the save writer's thread; the page
    // shows the outcome a frame or more later (DataManager::FinishSaves waits for it).
    void BackupNow();
    void RestoreBackup(const std::filesystem::path& file);
    void ResetProgress();
    // True while one of them is under way.
    bool diskBusy() const { return _diskBusy; }
    // The backups as last listed (newest first), and the line the page shows after an action.
    const std::vector<BackupEntry>& backups() const { return _backups; }
    const std::string& message() const { return _message; }
    // What the corner says about progress that could not be read at start (empty when none).
    const std::string& unreadableNotice() const { return _notice; }

    // Stars earned and spent since the tallies began.
    int64_t starsEarned() const { return _earned; }
    int64_t starsSpent() const { return _spent; }

    // The clock of dates (tests set a fixed one).
    static std::function<std::time_t()> Now;

  private:
    void ApplySound();
    void CountStars();
    void CountPlayTime();
    void CheckScene();
    void ShowRest();
    void HideRest();
    void NewGateDigits();
    void Persist();
    void RebuildPage();
    void Confirm(const std::string& question, std::function<void()> yes);
    void AfterProgressReplaced(const std::string& message);
    // Restore and reset alike: the latest progress saved and saves held, the work on the disk
    // thread, then the progress read again (`reload`) and `done` said, or `failed`'s message.
    void ReplaceProgress(std::function<bool(std::time_t, std::string&)> work,
                         std::function<void(DataManager&)> reload, std::string done,
                         std::function<std::string(const std::string&)> failed);
    // Runs work on the save writer's thread (here and now without a save store), then done.
    void RunDisk(std::function<void()> work, std::function<void()> done);
    void ListBackups();
    void RebuildBackupRows();
    void AskRestore(size_t i);
    engine::GameObject* Host();

    bool _musicOn = true;
    int _volume = 100;
    int _reminder = 0;
    std::string _playDay;
    double _playSeconds = 0;
    double _restAt = 0;        // play seconds at which the rest screen is due
    double _persistedAt = -1;  // play seconds last written to the store
    bool _restDue = false;
    bool _focused = true;
    int64_t _earned = 0, _spent = 0;
    int32_t _lastStars = 0;
    bool _starsKnown = false;
    bool _progressChecked = true;  // whether the store's loaded progress was looked at
    bool _dailyChecked = false;    // today's backup was looked for
    std::string _lastScene;
    std::string _gateDigits;
    std::string _gateQuestion;
    size_t _gateTyped = 0;
    std::function<void()> _onPass;
    int _page = 0;
    bool _replaced = false;  // the progress was restored or reset while the corner was open
    std::string _message;    // a line shown on the backups page after an action
    std::string _notice;     // progress that could not be read at start
    std::vector<BackupEntry> _backups;
    bool _listed = false;    // _backups has been read at least once
    bool _diskBusy = false;  // a backup, restore or reset is under way

    std::string _listenNote;  // the listening message the sound page shows
};

}  // namespace parents
