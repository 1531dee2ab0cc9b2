#pragma once

#include "VexaView.h"
#include "app/engine/Engine.h"

/** The view wired to the Engine: its records go to Engine::handleUi, the Engine's come back to
    VexaView::receive. The only place where the two meet. */
class NativeView : public VexaView
{
public:
    explicit NativeView(Engine& engine);
    ~NativeView() override;

private:
    Engine& engine;

    JUCE_DECLARE_NON_COPYABLE(NativeView)
};
