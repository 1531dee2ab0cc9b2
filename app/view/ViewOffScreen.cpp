// The view while its window is closed to the menu-bar icon: nothing of it runs until it returns.
#include "VexaView.h"

void VexaView::leaveScreen()
{
    if (offScreen)
        return;
    endTextEditing();
    // An edit made just before closing is not left waiting for a timer that no longer runs.
    flushPending();
    offScreen = true;
    stopTimer();
    vblank.reset();
    tooltipWindow.reset();
    // Motion stops where it is; the first frame after the return does not jump by the pause.
    animating = false;
    motionIdle = true;
}

void VexaView::returnToScreen()
{
    if (!offScreen)
        return;
    offScreen = false;
    updateEditor();
    // The timer also finishes anything that started while the window was away (a late "ready",
    // a file dialog's result); frames run until everything is at rest and then let go again.
    startMotion();
    repaint();
}
