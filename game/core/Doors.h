// Ways from a screen into a part of the app that the screen does not include: app/ wires
// each one when it builds the services, so that screens never include each other.
#pragma once

#include <functional>

namespace doors {

// Opens the parents' corner behind its grown-up gate; false when there is no corner to open.
// Empty until the app wires it.
extern std::function<bool()> openParents;

// Runs one practice round over the screen shown, in place of a rewarded advertisement where
// there is no ad network (the desktop and the browser); reward runs when the round has been
// played to its end, and nothing runs when the child leaves it early. False when no round can
// be run (no letter is learned). Empty until the app wires it.
extern std::function<bool(std::function<void()> reward)> practiceReward;

}  // namespace doors
