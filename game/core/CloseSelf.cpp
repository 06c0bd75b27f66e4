// A button handler that closes its own panel.
#include "game/core/CloseSelf.h"

void CloseSelf::Click() {
    if (DontDeleObj) {
        gameObject()->SetActive(false);
    } else {
        engine::GameObject::Destroy(gameObject());
    }
}
