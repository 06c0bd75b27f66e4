// Where the practice record is kept: its own settings key, a versioned JSON text beside (never
// inside) the saved progress, written through the progress writer. Also the record's use by
// screens other than the practice round (a tracing round after a lesson).
#pragma once

#include "game/save/PracticeBook.h"

namespace practice {

inline constexpr const char* kStoreKey = "practice.v1";
// A stored value that could not be read is moved here, and practice starts afresh.
inline constexpr const char* kAsideKey = "practice.v1.unreadable";

// The stored record; a fresh one when nothing is stored. A stored value that cannot be read
// is logged (once: it is moved aside under kAsideKey, replacing an older one there) and a
// fresh record is returned. The saved progress is never touched.
PracticeBook LoadBook();
// Puts the record in the store and has it written to the disk away from the frame (directly
// when there is no save store running, as in tests).
void SaveBook(const PracticeBook& book);

// Files one practised item in the stored record and saves it (a letter traced with many misses
// comes back sooner). Inside the practice round its own host does this.
void RecordOutcome(ItemKey item, Outcome outcome);
// Pays one star into the progress when the day's practice stars allow it (kDailyStars); true
// when it was paid. The day's count is kept in the stored record.
bool PayPracticeStar();

}  // namespace practice
