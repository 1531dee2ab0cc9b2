// The built VST3 of Qantrel Host in JUCE's VST3 host with its editor on screen, as a DAW shows
// it: the window appears at its fixed size, is painted, and closes and reopens cleanly (leaks are
// the AddressSanitizer build's to find, with leak detection on). Needs a display: ctest runs it
// under xvfb-run.
#include "HostTestSupport.h"

#include "../support/MessageLoop.h"
#include "lookandfeel/Palette.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
// JUCE loads X's extension libraries at run time and unloads them at exit while the display
// still holds what they allocated, which LeakSanitizer would report as unattributable leaks.
// Kept loaded, only real leaks are left for it to find.
[[maybe_unused]] const bool xLibrariesKept = []
{
    for (const char* name : {"libXcursor.so.1", "libXrandr.so.2", "libXrender.so.1", "libXext.so.6",
                             "libXinerama.so.1", "libXfixes.so.3"})
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
    return true;
}();

/** The whole screen as X has it (what the user sees), or an invalid image without `import`. */
juce::Image screenshot()
{
    const auto file = juce::File::createTempFile(".png");
    juce::ChildProcess import;
    if (!import.start(juce::StringArray{"import", "-window", "root", file.getFullPathName()}))
        return {};
    import.waitForProcessToFinish(30000);
    auto image = juce::ImageFileFormat::loadFrom(file);
    file.deleteFile();
    return image;
}

bool near(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2
           && std::abs(a.getBlue() - b.getBlue()) <= 2;
}
} // namespace

TEST(HostedEditor, AppearsAtItsSizeAndClosesAndReopensCleanly)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, QANTREL_HOST_VST3);
    ASSERT_EQ(found.size(), 1) << QANTREL_HOST_VST3;
    juce::String error;
    auto host = format.createInstanceFromDescription(*found[0], qtest::kRate, qtest::kBlock, error);
    ASSERT_NE(host, nullptr) << error;
    ASSERT_TRUE(host->hasEditor());
    host->prepareToPlay(qtest::kRate, qtest::kBlock);

    const bool canLook = screenshot().isValid();
    const juce::Point<int> origin(40, 40);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        std::unique_ptr<juce::AudioProcessorEditor> editor(host->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getWidth(), 680);
        EXPECT_EQ(editor->getHeight(), 480);
        EXPECT_FALSE(editor->isResizable());
        {
            // Without a window manager a window with a native title bar has no frame: the
            // editor's top-left corner is the window's.
            juce::DocumentWindow window("Qantrel Host", juce::Colours::black, 0, true);
            window.setUsingNativeTitleBar(true);
            window.setContentNonOwned(editor.get(), true);
            window.setTopLeftPosition(origin);
            window.setVisible(true);

            if (canLook)
            {
                // The plug-in paints in its own X window inside ours: background outside the
                // cards, card colour inside the first one.
                bool painted = false;
                ASSERT_TRUE(qtest::runUntil([&]
                {
                    const auto shot = screenshot();
                    painted = near(shot.getPixelAt(origin.x + 10, origin.y + 110), vp::bg)
                              && near(shot.getPixelAt(origin.x + 30, origin.y + 110), vp::card)
                              && near(shot.getPixelAt(origin.x + 30, origin.y + 300), vp::card);
                    return painted;
                }, 20000ms)) << "the editor never showed on screen";
            }
            else
            {
                qtest::pump(500ms);
            }
            EXPECT_EQ(editor->getWidth(), 680);
            EXPECT_EQ(editor->getHeight(), 480);
            EXPECT_EQ(window.getContentComponent()->getBounds(), juce::Rectangle<int>(0, 0, 680, 480));
        }
        editor.reset();
        qtest::pump(200ms);
        EXPECT_EQ(host->getActiveEditor(), nullptr);
    }

    host->releaseResources();
    host.reset();
    qtest::pump(200ms);
}
