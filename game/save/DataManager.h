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
    bool _saveFailed = false;
};
