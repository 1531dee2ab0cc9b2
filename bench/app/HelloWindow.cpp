// Baseline for the start-up benchmark: the smallest JUCE program with a window, built like
// Qantrel. Prints "hello: ready" once its window is up and the message loop has turned.
// With --tray it opens no window and keeps one timer ticking once a second instead: the least
// any JUCE program costs that watches something while it sits in the menu bar (JUCE's timer
// thread wakes ten times a second whenever a timer exists).
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

class HelloWindowApp : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "HelloWindow"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String& commandLine) override
    {
        if (commandLine.contains("--tray"))
        {
            startTimer(1000);
            return;
        }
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

    void shutdown() override
    {
        stopTimer();
        window.reset();
    }

private:
    void timerCallback() override { ++ticks; }

    int ticks = 0;
    std::unique_ptr<juce::DocumentWindow> window;
};

START_JUCE_APPLICATION(HelloWindowApp)
