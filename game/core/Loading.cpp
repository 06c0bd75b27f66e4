// The loading overlay.
#include "game/core/Loading.h"

// Switches the overlay through its first child, so the component's own object stays active;
// without a child, opening and closing do nothing and IsOpen is false.
engine::Ref<Loading> Loading::Instance;

void Loading::Start() {
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void Loading::OpenLoading() {
    if (gameObject()->childCount() > 0) gameObject()->child(0)->SetActive(true);
}

void Loading::CloseLoading() {
    if (gameObject()->childCount() > 0) gameObject()->child(0)->SetActive(false);
}

bool Loading::IsOpen() const {
    return gameObject()->childCount() > 0 && gameObject()->child(0)->activeSelf();
}
