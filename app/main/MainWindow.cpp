#include "MainWindow.h"

#include "NativeView.h"

MainWindow::MainWindow(Engine& engine)
    : juce::DocumentWindow("Qantrel", juce::Colour(0xff0b0c0e),
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar(true);
    setContentOwned(new NativeView(engine), true);
    setResizable(true, false);
    setResizeLimits(VexaView::kMinWidth, VexaView::kMinHeight, 1600, 1100);
    centreWithSize(getWidth(), getHeight());
    setVisible(true);
}

void MainWindow::closeButtonPressed() { setVisible(false); }

void MainWindow::bringBack()
{
    setVisible(true);
    setMinimised(false);
    toFront(true);
}
