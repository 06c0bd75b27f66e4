// The browser page around the app: what the page knows that the app asks for, and what the app
// tells the page. Outside a browser there is no page: nothing is known and nothing is told.
#pragma once

#include <optional>

namespace engine::webpage {

// Whether the browser agreed to keep the app's stored data even when its space runs short;
// nullopt outside a browser or while the browser has not answered.
std::optional<bool> StorageKept();

// The child chose to quit: once the app has ended, the page goes back to its touch-to-start
// screen (a run that ends otherwise, with its script or its time, stays on its page).
void QuitToStartPage();

}  // namespace engine::webpage
