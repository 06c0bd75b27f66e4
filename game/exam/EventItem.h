// A component with no fields and no behaviour, placed on layout objects as a marker.
#pragma once

#include "engine/GameObject.h"

class EventItem : public engine::Component {};
