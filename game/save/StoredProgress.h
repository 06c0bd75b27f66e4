// Reading a stored progress value: Base64, the save cipher, the document and its slots.
#pragma once

#include <string>

#include "game/save/AllGameData.h"

// Decodes the stored text of the progress (as kept under the settings key) into out, which
// should be a new record; its slot list is filled. False with why ("is unreadable: ...") when
// any step fails; out should then be dropped. With document, the deciphered document text is
// left there. Never throws.
bool DecodeStoredProgress(const std::string& stored, AllGameData& out, std::string& why,
                          std::string* document = nullptr);
