// SDL2 backend (window, drawing, sound). Placeholder until the SDL renderer lands.
#include "engine/Backend.h"

namespace engine {
std::unique_ptr<Backend> MakeSdlBackend() { return nullptr; }
}  // namespace engine
