// The browser page around the app: what the page knows that the app asks for, and what the app
// tells the page. Outside a browser there is no page: nothing is known and nothing is told.
#pragma once

#include <memory>
#include <optional>

#include "engine/Microphone.h"

namespace engine::webpage {

// The page's microphone (the browser's getUserMedia, which asks the browser's user only when
// Open may ask); null outside a browser.
std::unique_ptr<CaptureDevice> MakeCaptureDevice();

// Whether the browser agreed to keep the app's stored data even when its space runs short;
// nullopt outside a browser or while the browser has not answered.
std::optional<bool> StorageKept();

// The child chose to quit: once the app has ended, the page goes back to its touch-to-start
// screen (a run that ends otherwise, with its script or its time, stays on its page).
void QuitToStartPage();

}  // namespace engine::webpage
