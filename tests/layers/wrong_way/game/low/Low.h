// A low folder's header reaching up: the include check must refuse it.
#pragma once

#include "game/high/High.h"
