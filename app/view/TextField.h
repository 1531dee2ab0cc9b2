// A one-line text field that is a juce::TextEditor only while it is being edited.
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/** Between edits the field paints its text itself, where the editor would; it becomes an editor
    when it takes the keyboard focus (a click, or a call to grabKeyboardFocus) and goes back
    shortly after the editor has lost it.

    Why: every juce::TextEditor registers a global mouse listener for as long as it exists, and
    while any such listener exists JUCE's Desktop asks the windowing system where the pointer is
    ten times a second. A field that is always on screen would keep that poll running all day.

    The callbacks are the editor's, passed on: onTextChange for each edit, onReturnKey,
    onEscapeKey, and onFocusLost when the editor loses the focus (the editor still exists then,
    so getText() is what was typed). Message thread only. */
class TextField : public juce::Component, public juce::SettableTooltipClient, private juce::AsyncUpdater
{
public:
    TextField();
    ~TextField() override;

    void setFont(const juce::Font&);
    void setJustification(juce::Justification);
    void setIndents(int left, int top);
    void setInputRestrictions(int maxLength, const juce::String& allowedCharacters);
    void setSelectAllWhenFocused(bool);
    void setTextToShowWhenEmpty(const juce::String&, juce::Colour);
    void setTooltip(const juce::String&) override;

    juce::String getText() const;
    void setText(const juce::String&, juce::NotificationType = juce::sendNotification);
    /** Selects the whole text of the editor (nothing to select between edits). */
    void selectAll();

    bool isEditing() const { return editor.has_value(); }
    /** Ends an edit at once, without moving the focus elsewhere first. Must not be called from
        one of the editor's own callbacks. */
    void stopEditing();

    std::function<void()> onTextChange, onReturnKey, onEscapeKey, onFocusLost;

    void paint(juce::Graphics&) override;
    void resized() override;
    void focusGained(FocusChangeType) override;
    void visibilityChanged() override;

private:
    void startEditing();
    void handleAsyncUpdate() override;
    /** Passes the settings to the editor, if there is one, and repaints. */
    void settingsChanged();
    void configure(juce::TextEditor&);

    // Until told otherwise, a juce::TextEditor's own defaults.
    juce::String text;
    juce::Font font;
    juce::Justification justification = juce::Justification::topLeft;
    int leftIndent = 4, topIndent = 4;
    int maxLength = 0;
    juce::String allowedCharacters;
    bool selectAllWhenFocused = false;
    juce::String placeholder;
    juce::Colour placeholderColour;
    std::optional<juce::TextEditor> editor;
    bool stopping = false;
};
