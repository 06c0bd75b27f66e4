// Reading a stored progress value into a record.
#include "game/save/StoredProgress.h"

#include "game/save/AESEncryption.h"
#include "game/save/SaveDocument.h"

bool DecodeStoredProgress(const std::string& stored, AllGameData& out, std::string& why,
                          std::string* document) {
    std::string failure;
    auto text = AESEncryption::Md5Decrypt(stored, &failure);
    if (!text) {
        why = failure;
        return false;
    }
    std::string error;
    if (!SaveDocument::Read(*text, out, error)) {
        why = "is unreadable: " + error;
        return false;
    }
    out.AddAllData();
    int failedSlot = 0;
    if (!out.GetData(&failedSlot)) {
        why = std::string("cannot be restored: ") + AllGameData::kSlotNames[failedSlot] +
              " was changed but has no lists";
        return false;
    }
    if (document) *document = std::move(*text);
    return true;
}
