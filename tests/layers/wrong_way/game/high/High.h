// A high folder's header reaching down (allowed), once by a path with "..", which is not.
#pragma once

#include "game/low/Low.h"
#include "../low/Low.h"
