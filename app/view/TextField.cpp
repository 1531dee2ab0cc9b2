#include "TextField.h"

#include "lookandfeel/VexaLookAndFeel.h"

namespace
{
// juce::TextEditor's own geometry (7.0.5): a border of 1 pixel (3 on the right) around its
// viewport, and 2 pixels kept free at the right of the text.
constexpr int kBorderTop = 1, kBorderLeft = 1, kBorderBottom = 1, kBorderRight = 3;
constexpr int kRightEdgeSpace = 2;
} // namespace

TextField::TextField()
{
    setWantsKeyboardFocus(true);
    setMouseCursor(juce::MouseCursor::IBeamCursor);
}

TextField::~TextField()
{
    stopEditing();
}

void TextField::setFont(const juce::Font& f)
{
    font = f;
    settingsChanged();
}

void TextField::setJustification(juce::Justification j)
{
    justification = j;
    settingsChanged();
}

void TextField::setIndents(int left, int top)
{
    leftIndent = left;
    topIndent = top;
    settingsChanged();
}

void TextField::setInputRestrictions(int maximumLength, const juce::String& allowed)
{
    maxLength = maximumLength;
    allowedCharacters = allowed;
    settingsChanged();
}

void TextField::setSelectAllWhenFocused(bool b)
{
    selectAllWhenFocused = b;
    settingsChanged();
}

void TextField::setTextToShowWhenEmpty(const juce::String& s, juce::Colour c)
{
    placeholder = s;
    placeholderColour = c;
    settingsChanged();
}

void TextField::setTooltip(const juce::String& tip)
{
    SettableTooltipClient::setTooltip(tip);
    settingsChanged();
}

void TextField::settingsChanged()
{
    if (editor)
        configure(*editor);
    repaint();
}

void TextField::configure(juce::TextEditor& e)
{
    e.setFont(font);
    e.applyFontToAllText(font);
    e.setJustification(justification);
    e.setIndents(leftIndent, topIndent);
    e.setInputRestrictions(maxLength, allowedCharacters);
    e.setSelectAllWhenFocused(selectAllWhenFocused);
    e.setTextToShowWhenEmpty(placeholder, placeholderColour);
    e.setTooltip(getTooltip());
}

juce::String TextField::getText() const
{
    return editor ? editor->getText() : text;
}

void TextField::setText(const juce::String& newText, juce::NotificationType notification)
{
    if (editor)
    {
        editor->setText(newText, notification != juce::dontSendNotification);
        return;
    }
    if (newText == text)
        return;
    text = newText;
    repaint();
    if (notification != juce::dontSendNotification && onTextChange)
        onTextChange();
}

void TextField::selectAll()
{
    if (editor)
        editor->selectAll();
}

void TextField::startEditing()
{
    if (editor)
        return;
    auto& e = editor.emplace();
    configure(e);
    e.setText(text, false);
    e.onTextChange = [this] {
        if (onTextChange)
            onTextChange();
    };
    e.onReturnKey = [this] {
        if (onReturnKey)
            onReturnKey();
    };
    e.onEscapeKey = [this] {
        if (onEscapeKey)
            onEscapeKey();
    };
    e.onFocusLost = [this] {
        // The editor cannot go inside its own callback; it goes once the focus has settled.
        triggerAsyncUpdate();
        if (onFocusLost)
            onFocusLost();
    };
    e.setBounds(getLocalBounds());
    addAndMakeVisible(e);
}

void TextField::stopEditing()
{
    if (!editor || stopping)
        return;
    cancelPendingUpdate();
    text = editor->getText();
    editor->onTextChange = nullptr;
    editor->onReturnKey = nullptr;
    editor->onEscapeKey = nullptr;
    editor->onFocusLost = nullptr;
    // An editor that goes while it has the focus hands it to this field, which must not answer
    // by starting another edit.
    stopping = true;
    editor.reset();
    stopping = false;
    repaint();
}

void TextField::handleAsyncUpdate()
{
    if (editor && !editor->hasKeyboardFocus(true))
        stopEditing();
}

void TextField::focusGained(FocusChangeType)
{
    if (stopping || !isShowing())
        return;
    startEditing();
    editor->grabKeyboardFocus();
}

void TextField::visibilityChanged()
{
    // Hiding moves the focus away, and the editor's focus-lost notice then ends the edit.
    if (editor && !isVisible())
        triggerAsyncUpdate();
}

void TextField::resized()
{
    if (editor)
        editor->setBounds(getLocalBounds());
}

void TextField::paint(juce::Graphics& g)
{
    if (editor)
        return; // the editor paints itself, over this
    const int w = getWidth(), h = getHeight();
    VexaLookAndFeel::paintFieldBackground(g, w, h);

    // Where juce::TextEditor draws one line of text: inside its border and indents, centred
    // within the text area as its justification asks, on a baseline rounded as it rounds it.
    const int viewportWidth = w - kBorderLeft - kBorderRight;
    const int viewportHeight = h - kBorderTop - kBorderBottom;
    if (text.isNotEmpty())
    {
        const float maxWidth = static_cast<float>(juce::jmax(1, viewportWidth - leftIndent - kRightEdgeSpace));
        const float maxHeight = static_cast<float>(juce::jmax(1, viewportHeight - topIndent));
        const float lineWidth = font.getStringWidthFloat(text);
        const float lineHeight = font.getHeight();
        float x = 0.0f, y = 0.0f;
        if (lineWidth > maxWidth)
            x = maxWidth - lineWidth; // scrolled to its end, as the editor shows a long text
        else if (justification.testFlags(juce::Justification::horizontallyCentred))
            x = juce::jmax(0.0f, (maxWidth - lineWidth) * 0.5f);
        else if (justification.testFlags(juce::Justification::right))
            x = juce::jmax(0.0f, maxWidth - lineWidth);
        if (!justification.testFlags(juce::Justification::top))
        {
            const float below = juce::jmax(0.0f, maxHeight - lineHeight);
            y = justification.testFlags(juce::Justification::bottom) ? below : below * 0.5f;
        }
        const auto baseline = static_cast<float>(juce::roundToInt(lineHeight - font.getDescent()));
        juce::GlyphArrangement line;
        line.addLineOfText(font, text, static_cast<float>(kBorderLeft + leftIndent) + x,
                           static_cast<float>(kBorderTop + topIndent) + y + baseline);
        juce::Graphics::ScopedSaveState clip(g);
        g.reduceClipRegion(kBorderLeft, kBorderTop, viewportWidth, viewportHeight);
        g.setColour(findColour(juce::TextEditor::textColourId));
        line.draw(g);
    }
    else if (placeholder.isNotEmpty())
    {
        const juce::Rectangle<int> area(leftIndent, topIndent, viewportWidth - leftIndent, h - topIndent);
        if (!area.isEmpty())
        {
            g.setColour(placeholderColour);
            g.setFont(font);
            g.drawText(placeholder, area, justification, true);
        }
    }
    VexaLookAndFeel::paintFieldOutline(g, w, h, false);
}
