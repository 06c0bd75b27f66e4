// A button handler that closes its own panel: hides it or destroys it.
#pragma once

#include "engine/GameObject.h"

class CloseSelf : public engine::Component {
  public:
    // true: a click hides this object; false: a click destroys it.
    bool DontDeleObj = false;

    void Click();
};
