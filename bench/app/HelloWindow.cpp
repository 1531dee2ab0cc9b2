// Baseline for the start-up benchmark: the smallest JUCE program with a window, built like
// Qantrel. Prints "hello: ready" once its window is up and the message loop has turned.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

class HelloWindowApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "HelloWindow"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow>("Hello", juce::Colours::black,
                                                        juce::DocumentWindow::closeButton, true);
        window->setUsingNativeTitleBar(true);
        auto* content = new juce::Label({}, "Hello");
        content->setSize(820, 520);
        window->setContentOwned(content, true);
        window->centreWithSize(820, 520);
        window->setVisible(true);
        juce::MessageManager::callAsync([] {
            std::puts("hello: ready");
            std::fflush(stdout);
        });
    }

    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};

START_JUCE_APPLICATION(HelloWindowApp)
