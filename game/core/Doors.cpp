// The doors between parts of the app, empty until the app wires them.
#include "game/core/Doors.h"

namespace doors {

std::function<bool()> openParents;

}  // namespace doors
