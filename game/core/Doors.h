// Ways from a screen into a part of the app that the screen does not include: app/ wires
// each one when it builds the services, so that screens never include each other.
#pragma once

#include <functional>

namespace doors {

// Opens the parents' corner behind its grown-up gate; false when there is no corner to open.
// Empty until the app wires it.
extern std::function<bool()> openParents;

}  // namespace doors
