#include "NativeView.h"

NativeView::NativeView(Engine& e)
    : VexaView([&e](const juce::var& record) { e.handleUi(record); }), engine(e)
{
    engine.toView = [this](const juce::var& record) { receive(record); };
    setSize(820, 520);
}

NativeView::~NativeView()
{
    // The Engine stops pushing into the dying view; the view may still send a last note-off.
    engine.toView = nullptr;
}
