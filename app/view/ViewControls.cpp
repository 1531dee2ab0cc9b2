// What the child buttons, fields and the input list do, and the cents field's typing.
#include "VexaView.h"

void VexaView::connectControls()
{
    // Each control first stores what was typed in the cents field: the focus left it on the way
    // here, and JUCE tells the field so only later.
    octaveDownButton.onClick = [this] {
        commitTypedCents();
        shiftOctave(-1);
    };
    octaveUpButton.onClick = [this] {
        commitTypedCents();
        shiftOctave(1);
    };
    stepDownButton.onClick = [this] {
        commitTypedCents();
        setOffset(playedOffset(selectedKey) - step());
    };
    stepUpButton.onClick = [this] {
        commitTypedCents();
        setOffset(playedOffset(selectedKey) + step());
    };
    resetButton.onClick = [this] {
        commitTypedCents();
        rebuild();
        toast(t("resetDone"), false);
    };
    allOctavesToggle.onClick = [this] {
        commitTypedCents();
        changed(false);
    };
    loadButton.onClick = [this] { chooseScl(); };
    exportButton.onClick = [this] {
        commitTypedCents();
        chooseExport();
    };
    saveButton.onClick = [this] {
        commitTypedCents();
        startPresetNaming();
    };

    centsEditor.onTextChange = [this] {
        // The notice arrives after the key that caused it; by then the typing may be stored.
        if (centsEditor.hasKeyboardFocus(false) && !centsTyped)
        {
            centsTyped = true;
            centsTypedKey = selectedKey;
        }
    };
    centsEditor.onReturnKey = [this] {
        // Return takes the typed text as it stands, with or without digits.
        commitTypedCents(false);
        grabKeyboardFocus();
        updateEditor();
    };
    centsEditor.onEscapeKey = [this] {
        centsTyped = false;
        centsTypedKey = -1;
        centsEditor.setText(centsShown, juce::dontSendNotification);
        grabKeyboardFocus();
        updateEditor();
    };
    centsEditor.onFocusLost = [this] {
        // Late: Return, Escape or the click that moved the focus has already dealt with the
        // typing, unless the focus went somewhere that does not store it.
        if (!centsEditor.hasKeyboardFocus(false))
            commitTypedCents();
    };

    presetNameEditor.onReturnKey = [this] { finishPresetNaming(true); };
    presetNameEditor.onEscapeKey = [this] { finishPresetNaming(false); };
    presetNameEditor.onFocusLost = [this] { finishPresetNaming(false); };
    inputBox.onChange = [this] {
        const int i = inputBox.getSelectedItemIndex();
        if (i >= 0 && i < inputIds.size())
            send(makeRecord("selectInput", { { "id", inputIds[i] } }));
        repaint(statusArea);
    };
}

bool VexaView::commitTypedCents(bool onlyWithDigits)
{
    if (!centsTyped && centsEditor.getText() == centsShown)
        return false;
    const int key = centsTypedKey >= 0 ? centsTypedKey : selectedKey;
    centsShown = centsEditor.getText();
    centsTyped = false;
    centsTypedKey = -1;
    const int keep = selectedKey;
    selectedKey = key;
    commitCentsText(onlyWithDigits);
    selectedKey = keep;
    updateEditor();
    return true;
}
