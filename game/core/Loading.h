// The loading overlay: shows and hides its object's first child while a scene loads.
#pragma once

#include "engine/GameObject.h"

class Loading : public engine::Component {
  public:
    // The single overlay, set when it starts; reads as null once that overlay goes away.
    static engine::Ref<Loading> Instance;

    // Registers Instance and keeps the object across scene changes.
    void Start() override;

    void OpenLoading();
    void CloseLoading();
    // Whether the overlay (the first child) is shown.
    bool IsOpen() const;
};
