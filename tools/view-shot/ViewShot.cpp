// Paints the application's view offscreen, its motion settled, into a PNG: for looking at the
// window at sizes the real window does not allow, or from a given saved state.
#include "VexaView.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: view_shot <out.png> <width> <height> [state.json] [presets-folder]\n";
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    double now = 1000.0;
    {
        VexaView view([](const juce::var&) {});
        view.motionClock = [&now] { return now; };
        if (argc > 5)
            view.setPresetDirectory(juce::File::getCurrentWorkingDirectory().getChildFile(argv[5]));
        if (argc > 4)
            view.restore(juce::File::getCurrentWorkingDirectory().getChildFile(argv[4]).loadFileAsString());
        view.setSize(juce::String(argv[2]).getIntValue(), juce::String(argv[3]).getIntValue());
        // Some targets are known only once painted: paint, let everything settle, paint again.
        for (int pass = 0; pass < 2; ++pass)
        {
            view.createComponentSnapshot(view.getLocalBounds());
            for (int i = 0; i < 240; ++i)
                view.frame(now += 1.0 / 60.0);
        }
        const auto image = view.createComponentSnapshot(view.getLocalBounds(), true, 2.0f);
        juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
        out.deleteFile();
        juce::FileOutputStream stream(out);
        if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, stream))
        {
            std::cerr << "view_shot: cannot write " << argv[1] << "\n";
            return 1;
        }
    }
    return 0;
}
