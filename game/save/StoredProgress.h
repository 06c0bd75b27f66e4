// Reading a stored progress value: Base64, the save cipher, the document and its slots, and
// the bounds every value read back is held to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/save/AllGameData.h"

// The most exam reports the app takes from stored progress or a backup: room beyond ten
// thousand exams, far beyond what a child takes, within what the settings store holds
// (engine::PlayerPrefs::kMaxFileBytes). More is refused, never cut short, and never written.
inline constexpr size_t kMaxStoredReports = 12000;
// The range of the star count read back; a count outside it is brought inside.
inline constexpr int32_t kMaxStars = 10'000'000;

// Decodes the stored text of the progress (as kept under the settings key) into out, which
// should be a new record; its slot list is filled. False with why ("is unreadable: ...") when
// any step fails or it holds more than kMaxStoredReports reports; out should then be dropped.
// Values out of their range (stars, pet levels, the chosen pet, grades, lesson counts, change
// counters) are brought into it, with one log line that names them. With document, the
// deciphered document text is left there. Never throws.
bool DecodeStoredProgress(const std::string& stored, AllGameData& out, std::string& why,
                          std::string* document = nullptr);

// Brings the saved values of a record just read into their ranges (as DecodeStoredProgress
// does); returns the names of the values that were changed, comma-separated, or "".
std::string ClampReadProgress(AllGameData& data);
