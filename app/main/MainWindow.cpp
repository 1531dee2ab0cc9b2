#include "MainWindow.h"

#include "NativeView.h"

MainWindow::MainWindow(Engine& engine, bool show)
    : juce::DocumentWindow("Qantrel", juce::Colour(0xff0b0c0e),
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false)
{
    setUsingNativeTitleBar(true);
    setContentOwned(new NativeView(engine), true);
    setResizable(true, false);
    setResizeLimits(760, 500, 1600, 1100);
    centreWithSize(getWidth(), getHeight());
    shownBounds = getBounds();
    if (show)
        bringBack();
}

VexaView& MainWindow::view() const { return *static_cast<VexaView*>(getContentComponent()); }

void MainWindow::closeButtonPressed() { hideToTray(); }

void MainWindow::hideToTray()
{
    if (!isOnDesktop())
        return;
    shownBounds = getBounds();
    view().leaveScreen();
    setVisible(false);
    // The peer goes, and with it the native window and its display timer.
    removeFromDesktop();
}

void MainWindow::bringBack()
{
    if (!isOnDesktop())
    {
        addToDesktop();
        setBounds(shownBounds);
    }
    setVisible(true);
    setMinimised(false);
    toFront(true);
    view().returnToScreen();
}
