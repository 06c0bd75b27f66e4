// The save store: owns the live progress, loads it at start and writes it back enciphered.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "game/save/AllGameData.h"

class DataManager : public engine::Component {
  public:
    DataManager();
    ~DataManager() override;

    // The single store, set when it starts; cleared when that store goes away.
    static DataManager* Instance;

    void Start() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focus) override;  // losing focus saves
    void OnApplicationQuit() override;             // quitting saves

    // Loads the progress stored under key into MainData. A stored value that cannot be
    // decoded, decrypted, read or restored leaves MainData as it was, turns saving off for
    // the run (loadData false, so the stored text is never overwritten) and logs one line.
    // Saving is off as well when the settings store itself is off for the run (its file
    // could not be read; it has logged its own line).
    void GetGameData(const std::string& key);
    // Writes the progress under dataKey unless its document is the blank one; does nothing
    // before a successful load.
    void SaveData();

    // Asks for a save at the end of the frame: however many requests a frame makes, they are
    // one save, run once the frame's work is done.
    void RequestSave() { _saveRequested = true; }
    bool saveRequested() const { return _saveRequested; }

    // True while the last attempt to write the progress failed (a full disk, a read-only
    // folder; each failure is logged) or saving is off for the run; shown to parents, never
    // to the child.
    bool LastSaveFailed() const { return _saveFailed; }

    // Developer diagnostics.
    void TestData();     // logs each saved string of PetName
    void TestSave();     // adds "dog" and "pig" to PetName's string list and saves
    void TestGetData();  // loads again from dataKey

    std::string dataKey;
    bool loadData = false;
    AllGameData MainData;

  private:
    AllGameData _textData;   // never changed: the source of the blank document
    std::string _sTextData;  // the blank document
    bool _saveRequested = false;
    // The slots' change counters and the report count, summed: a change shows as a new stamp.
    int64_t ChangeStamp() const;
    int64_t _savedStamp = 0;
    int _endOfFrameHook = 0;
    bool _saveFailed = false;
};
