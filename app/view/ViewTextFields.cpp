// The cents field and the preset-name field: made with the view, dropped while its window is
// off screen and made again on its return.
#include "VexaView.h"
#include "ViewLook.h"

void VexaView::makeTextFields()
{
    centsEditor.emplace();
    presetNameEditor.emplace();
    addAndMakeVisible(*centsEditor);
    addChildComponent(*presetNameEditor);

    centsEditor->setFont(vp::font(14.0f, vp::Weight::mono));
    centsEditor->setJustification(juce::Justification::centred);
    centsEditor->setInputRestrictions(10, "0123456789.,-+");
    centsEditor->setSelectAllWhenFocused(true);
    centsEditor->setTooltip(t("centsTip"));
    centsEditor->setBounds(centsFieldArea);
    presetNameEditor->setFont(vp::font(12.5f, vp::Weight::medium));
    presetNameEditor->setIndents(12, 0);
    presetNameEditor->setJustification(juce::Justification::centredLeft);
    presetNameEditor->setTextToShowWhenEmpty(t("presetName"), vp::faint);
    presetNameEditor->setBounds(presetNameArea);

    centsEditor->onTextChange = [this] {
        // The notice arrives after the key that caused it; by then the typing may be stored.
        if (centsEditor->hasKeyboardFocus(false) && !centsTyped)
        {
            centsTyped = true;
            centsTypedKey = selectedKey;
        }
    };
    centsEditor->onReturnKey = [this] {
        // Return takes the typed text as it stands, with or without digits.
        commitTypedCents(false);
        grabKeyboardFocus();
        updateEditor();
    };
    centsEditor->onEscapeKey = [this] {
        centsTyped = false;
        centsTypedKey = -1;
        centsEditor->setText(centsShown, juce::dontSendNotification);
        grabKeyboardFocus();
        updateEditor();
    };
    centsEditor->onFocusLost = [this] {
        // Late: Return, Escape or the click that moved the focus has already dealt with the
        // typing, unless the focus went somewhere that does not store it.
        if (!centsEditor->hasKeyboardFocus(false))
            commitTypedCents();
    };

    presetNameEditor->onReturnKey = [this] { finishPresetNaming(true); };
    presetNameEditor->onEscapeKey = [this] { finishPresetNaming(false); };
    presetNameEditor->onFocusLost = [this] { finishPresetNaming(false); };
}

void VexaView::dropTextFields()
{
    // What a lost focus would do: typed cents are stored, a preset name being typed is dropped.
    commitTypedCents();
    finishPresetNaming(false);
    for (auto* field : { &centsEditor, &presetNameEditor })
    {
        if (!*field)
            continue;
        (*field)->onFocusLost = nullptr;
        (*field)->onTextChange = nullptr;
        field->reset();
    }
}
