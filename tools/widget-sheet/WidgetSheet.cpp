// Renders every widget VexaLookAndFeel draws, in each of its states, plus the palette, the
// faces and the marks, into one PNG (at 2x) for a visual check.
#include "lookandfeel/VexaLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
// Layout is in sheet units of 860 by 1100; the scale only enlarges the image, to 1720 by 2200
// pixels.
constexpr int kScale = 2;
constexpr int kWidth = 860;
constexpr int kHeight = 1100;
// Six columns end at 120 + 6 * 112 = 792, inside the sheet's width of 860.
constexpr int kColumn = 112; // width of one state column
constexpr int kLeft = 120;   // x of the first state column

// A drawing cursor: each section starts at y and must leave y below what it drew, since the next
// one starts there. The graphics context and look-and-feel are borrowed and must outlive it.
struct Sheet
{
    juce::Graphics& g;
    VexaLookAndFeel& lf;
    int y = 16;

    void heading(const juce::String& text)
    {
        g.setColour(vp::faint);
        g.setFont(vp::font(11.0f, vp::Weight::semiBold));
        g.drawText(text.toUpperCase(), 16, y, kWidth - 32, 14, juce::Justification::centredLeft);
        y += 20;
    }

    // Leaves y alone so that the row's widgets can be drawn beside the label; the caller moves on
    // afterwards. The text ends at x = 112, 8 short of the first column.
    void rowLabel(const juce::String& text, int height)
    {
        g.setColour(vp::muted);
        g.setFont(vp::font(12.0f, vp::Weight::regular));
        g.drawText(text, 16, y, kLeft - 24, height, juce::Justification::centredLeft);
    }

    void columnLabels(const juce::StringArray& names)
    {
        g.setColour(vp::faint);
        g.setFont(vp::font(11.0f, vp::Weight::regular));
        for (int i = 0; i < names.size(); ++i)
            g.drawText(names[i], kLeft + i * kColumn, y, kColumn - 8, 14,
                       juce::Justification::centredLeft);
        y += 18;
    }

    // Paints a component at (x, y) of the sheet with its children, as a window would.
    void paint(juce::Component& c, int x, int top)
    {
        // Restores the origin on return, so one widget's offset does not add to the next.
        juce::Graphics::ScopedSaveState s(g);
        g.setOrigin(x, top);
        c.paintEntireComponent(g, false);
    }
};

// JUCE's own button states have no disabled entry, as enablement is a separate flag; setUp maps
// this list onto both.
enum class State
{
    normal,
    hover,
    pressed,
    disabled
};

// Fakes the mouse's effect without any input. The look is forced last because a change of
// enablement makes a button work out its state afresh; a disabled button ends up with the normal
// state.
void setUp(juce::Button& b, State state, bool on)
{
    b.setEnabled(state != State::disabled);
    b.setToggleState(on, juce::dontSendNotification);
    b.setState(state == State::hover     ? juce::Button::buttonOver
               : state == State::pressed ? juce::Button::buttonDown
                                         : juce::Button::buttonNormal);
}

// Indexed by column, so the order must match the first four column labels in textButtons and
// toggles.
const std::array<State, 4> kStates{State::normal, State::hover, State::pressed, State::disabled};

// Draws four kinds of button in six columns: the four states switched off, then normal and pressed
// switched on.
void textButtons(Sheet& s)
{
    s.heading("Text buttons");
    s.columnLabels({"normal", "hover", "pressed", "disabled", "on", "on + pressed"});

    // The property is the name of a component property set to true on the button, or null for a
    // button without one.
    struct Kind
    {
        const char* label;
        const char* text;
        const char* property;
        int width;
    };
    const Kind kinds[]{{"plain", "Load .scl", nullptr, 96},
                       {"quiet", "Reset", "quiet", 96},
                       {"glyph", "\xe2\x88\x92", "glyph", 40}, // U+2212 minus
                       {"glyph", "+", "glyph", 40}};

    for (const auto& kind : kinds)
    {
        s.rowLabel(kind.label, 30);
        for (int col = 0; col < 6; ++col)
        {
            // The minus sign is three UTF-8 bytes, so the text must be decoded as UTF-8 rather
            // than taken as ASCII.
            juce::TextButton b(juce::String::fromUTF8(kind.text));
            // These buttons have no parent to inherit a look-and-feel from, so each is given the
            // sheet's directly.
            b.setLookAndFeel(&s.lf);
            if (kind.property != nullptr)
                b.getProperties().set(kind.property, true);
            // Glyph buttons are 24 high and the others 30; the paint call below centres them in
            // the 30-high row, at an offset of (30 - 24) / 2 = 3.
            b.setSize(kind.width,
                      kind.property != nullptr && juce::String(kind.property) == "glyph" ? 24 : 30);
            if (col < 4)
                setUp(b, kStates[static_cast<size_t>(col)], false);
            else
                setUp(b, col == 4 ? State::normal : State::pressed, true);
            s.paint(b, kLeft + col * kColumn, s.y + (30 - b.getHeight()) / 2);
            // JUCE expects components to let go of a look-and-feel before it is destroyed, so
            // every widget on the sheet is detached once painted.
            b.setLookAndFeel(nullptr);
        }
        s.y += 38;
    }
}

// Draws the four states switched off and then on, followed by one toggle squeezed to a width of
// 37.
void toggles(Sheet& s)
{
    s.heading("Toggle buttons");
    s.columnLabels({"normal", "hover", "pressed", "disabled"});
    for (const bool on : {false, true})
    {
        s.rowLabel(on ? "on" : "off", 24);
        for (int col = 0; col < 4; ++col)
        {
            juce::ToggleButton b("MPE output");
            b.setLookAndFeel(&s.lf);
            b.setSize(kColumn - 8, 24);
            setUp(b, kStates[static_cast<size_t>(col)], on);
            s.paint(b, kLeft + col * kColumn, s.y);
            b.setLookAndFeel(nullptr);
        }
        s.y += 30;
    }
    s.rowLabel("width 37", 24);
    // Skips setUp, so it shows a fresh toggle: enabled, off and not hovered.
    juce::ToggleButton narrow("Hidden label");
    narrow.setLookAndFeel(&s.lf);
    narrow.setSize(37, 24);
    s.paint(narrow, kLeft, s.y);
    narrow.setLookAndFeel(nullptr);
    s.y += 34;
}

// Fills one row with three combo boxes and three text fields, then a second with a label and two
// scroll bars.
void fields(Sheet& s)
{
    s.heading("Combo box, text field, label, scroll bar");
    s.columnLabels({"combo", "combo down", "combo empty", "text field", "with text", "selection"});
    s.rowLabel("normal", 28);
    for (int col = 0; col < 3; ++col)
    {
        juce::ComboBox box;
        box.setLookAndFeel(&s.lf);
        box.addItem("Rast", 1);
        box.addItem("Hicaz", 2);
        box.setTextWhenNothingSelected("Makam");
        // The third box selects nothing, so it shows the "Makam" placeholder.
        if (col < 2)
            box.setSelectedId(1, juce::dontSendNotification);
        box.setSize(kColumn - 8, 28);
        if (col != 1)
        {
            s.paint(box, kLeft + col * kColumn, s.y);
        }
        else
        {
            // The "down" look is what the box paints while its list is open.
            juce::Graphics::ScopedSaveState save(s.g);
            s.g.setOrigin(kLeft + col * kColumn, s.y);
            // Called directly with the button-down flag set, because really opening the list would
            // need a popup window.
            s.lf.drawComboBox(s.g, box.getWidth(), box.getHeight(), true, 0, 0, box.getWidth(),
                              box.getHeight(), box);
            // The direct call draws only the box itself, so its children, such as the label
            // holding the selected text, are painted separately at their own positions.
            for (auto* child : box.getChildren())
            {
                juce::Graphics::ScopedSaveState inner(s.g);
                s.g.setOrigin(child->getPosition());
                child->paintEntireComponent(s.g, false);
            }
        }
        box.setLookAndFeel(nullptr);
    }
    for (int col = 3; col < 6; ++col)
    {
        juce::TextEditor field;
        field.setLookAndFeel(&s.lf);
        // Set before the text, because a TextEditor's font applies to text inserted afterwards.
        field.setFont(vp::font(13.0f, vp::Weight::mono));
        field.setIndents(8, 6);
        field.setSize(kColumn - 8, 28);
        if (col > 3)
            field.setText("+12.4");
        // The end of the range is exclusive: of "+12.4", the characters "+12" are highlighted.
        if (col == 5)
            field.setHighlightedRegion({0, 3});
        s.paint(field, kLeft + col * kColumn, s.y);
        field.setLookAndFeel(nullptr);
    }
    s.y += 36;

    s.rowLabel("label / thumb", 28);
    juce::Label label({}, "Tonic: D");
    label.setLookAndFeel(&s.lf);
    label.setFont(vp::font(13.0f, vp::Weight::medium));
    label.setSize(kColumn - 8, 28);
    s.paint(label, kLeft, s.y);
    label.setLookAndFeel(nullptr);
    for (int col = 1; col < 3; ++col)
    {
        // False makes the bar horizontal.
        juce::ScrollBar bar(false);
        bar.setLookAndFeel(&s.lf);
        bar.setSize(kColumn - 8, 10);
        // The limits come first because the current range is constrained to them, and a new bar's
        // limits are only 0 to 1.
        bar.setRangeLimits(0.0, 100.0);
        // The thumb covers 10 to 40 in the first bar and 50 to 80 in the second.
        bar.setCurrentRange(col == 1 ? 10.0 : 50.0, 30.0);
        // An offset of 9 centres the 10-high bar in the 28-high row.
        s.paint(bar, kLeft + col * kColumn, s.y + 9);
        bar.setLookAndFeel(nullptr);
    }
    s.y += 40;
}

// Calls the look-and-feel's menu and tooltip methods directly, so no popup window is opened. Both
// are placed from the same top, side by side.
void menuAndTooltip(Sheet& s)
{
    s.heading("Popup menu and tooltip");
    const int top = s.y;

    struct Item
    {
        const char* text;
        const char* shortcut;
        bool separator, active, highlighted, ticked, submenu;
    };
    // The flags follow the order separator, active, highlighted, ticked, submenu. Between them the
    // rows show a tick, a highlight, a separator, a shortcut, a submenu and an inactive item.
    const Item items[]{{"Turkish makams", "", false, true, false, true, false},
                       {"Arabic maqamat", "", false, true, true, false, false},
                       {"", "", true, true, false, false, false},
                       {"Load Scala file\xe2\x80\xa6", "Ctrl+O", false, true, false, false, false},
                       {"Recent scales", "", false, true, false, false, true},
                       {"Export (nothing loaded)", "", false, false, false, false, false}};

    // The background is drawn before the items, so its height is summed first: five items of 30
    // and a separator of 9 give 159 plus both borders. The 9 and 30 must match those in the
    // drawing loop.
    int height = 2 * s.lf.getPopupMenuBorderSize();
    for (const auto& item : items)
        height += item.separator ? 9 : 30;
    const int width = 260;
    {
        juce::Graphics::ScopedSaveState save(s.g);
        s.g.setOrigin(kLeft - 8, top);
        s.lf.drawPopupMenuBackground(s.g, width, height);
        int itemY = s.lf.getPopupMenuBorderSize();
        for (const auto& item : items)
        {
            const int h = item.separator ? 9 : 30;
            const juce::Rectangle<int> area(s.lf.getPopupMenuBorderSize(), itemY,
                                            width - 2 * s.lf.getPopupMenuBorderSize(), h);
            s.lf.drawPopupMenuItem(s.g, area, item.separator, item.active, item.highlighted,
                                   item.ticked, item.submenu, juce::String::fromUTF8(item.text),
                                   item.shortcut, nullptr, nullptr);
            itemY += h;
        }
    }
    s.rowLabel("menu", 20);

    // Tooltips at the size the tooltip window gives them.
    int tipY = top + 12;
    for (const char* tip : {"Tonic (karar): the resting note of the makam",
                            "Load a Scala .scl file; its degrees replace the makam until you pick "
                            "another one from the cards"})
    {
        // Only the size of the result is used. The mouse position is left at the origin, and the
        // 300 by 400 area stands for the screen the tooltip must fit.
        const auto bounds = s.lf.getTooltipBounds(tip, {}, {0, 0, 300, 400});
        juce::Graphics::ScopedSaveState save(s.g);
        s.g.setOrigin(kLeft + width + 40, tipY);
        // Cuts off anything painted outside the bounds, as the edge of a real tooltip window
        // would.
        s.g.reduceClipRegion(bounds.withZeroOrigin());
        s.lf.drawTooltip(s.g, tip, bounds.getWidth(), bounds.getHeight());
        tipY += bounds.getHeight() + 16;
    }
    // Moves on by the menu's height alone; the tooltips do not count, so they must stay shorter
    // than the menu.
    s.y = top + height + 16;
}

// Draws each colour as an outlined chip with its name beneath, ten to a row.
void palette(Sheet& s)
{
    s.heading("Palette");
    const std::pair<const char*, juce::Colour> colours[]{{"bg", vp::bg},
                                                         {"card", vp::card},
                                                         {"cardHi", vp::cardHi},
                                                         {"well", vp::well},
                                                         {"line", vp::line},
                                                         {"line2", vp::line2},
                                                         {"text", vp::text},
                                                         {"muted", vp::muted},
                                                         {"faint", vp::faint},
                                                         {"accent", vp::accent},
                                                         {"accentHi", vp::accentHi},
                                                         {"accentInk", vp::accentInk},
                                                         {"ok", vp::ok},
                                                         {"err", vp::err},
                                                         {"keyWhite", vp::keyWhite},
                                                         {"keyWhiteDk", vp::keyWhiteDk},
                                                         {"keyBlack", vp::keyBlack},
                                                         {"keyBlackDk", vp::keyBlackDk},
                                                         {"inkOnKey", vp::inkOnKey},
                                                         {"greyOnKey", vp::greyOnKey}};
    int i = 0;
    for (const auto& [name, colour] : colours)
    {
        // The 14th colour has i = 13, so it lands at x = 16 + 3 * 82 = 262, one row of 44 down.
        const int x = 16 + (i % 10) * 82, top = s.y + (i / 10) * 44;
        juce::Path chip;
        chip.addRoundedRectangle(static_cast<float>(x), static_cast<float>(top), 74.0f, 22.0f,
                                 5.0f);
        s.g.setColour(colour);
        s.g.fillPath(chip);
        // The outline keeps chips visible whose colour is close to the sheet's background.
        s.g.setColour(vp::line2);
        s.g.strokePath(chip, juce::PathStrokeType(1.0f));
        s.g.setColour(vp::faint);
        s.g.setFont(vp::font(10.5f, vp::Weight::regular));
        s.g.drawText(name, x, top + 24, 74, 14, juce::Justification::centredLeft);
        ++i;
    }
    // Room for two rows of 44 plus a gap of 8; more than 20 colours would need a larger step.
    s.y += 96;
}

// Sets the same sample in each weight, mixing Turkish letters, a minus, a sharp sign and digits so
// that a glyph lacking in one face stands out.
void faces(Sheet& s)
{
    s.heading("Faces");
    const std::pair<const char*, vp::Weight> weights[]{{"Regular", vp::Weight::regular},
                                                       {"Medium", vp::Weight::medium},
                                                       {"SemiBold", vp::Weight::semiBold},
                                                       {"Mono Medium", vp::Weight::mono}};
    for (const auto& [name, weight] : weights)
    {
        s.g.setColour(vp::text);
        s.g.setFont(vp::font(17.0f, weight));
        // A hex escape takes in every hex digit that follows. The "a" is therefore written as
        // \x61, and the literal is split before "45", as either would otherwise be read as part of
        // the preceding escape.
        s.g.drawText(
            juce::String::fromUTF8("Geist ") + name +
                juce::String::fromUTF8("  Rast Hicaz U\xc5\x9f\xc5\x9f\x61k  +12 \xe2\x88\x92"
                                       "45 \xe2\x99\xaf 0123456789"),
            16, s.y, kWidth - 32, 24, juce::Justification::centredLeft);
        s.y += 26;
    }
    s.y += 8;
}

// Lays the marks out from left to right with x as a running position, each advancing it by its own
// size plus 16.
void marks(Sheet& s)
{
    s.heading("Marks: product mark 16 / 24 / 25 / 32 / 64 px (with and without background), "
              "brand mark 12 / 24 / 48 px");
    // On a card, so that the mark's own background square shows.
    s.g.setColour(vp::cardHi);
    // The card begins 8 above y and ends at y + 152. The lower row starts at y + 72, so its
    // largest mark ends at y + 136, still on the card.
    s.g.fillRoundedRectangle(8.0f, static_cast<float>(s.y) - 8.0f, kWidth - 16.0f, 160.0f, 10.0f);
    int x = 16;
    for (const float size : {16.0f, 24.0f, 25.0f, 32.0f, 64.0f})
    {
        vp::drawMark(s.g, {static_cast<float>(x), static_cast<float>(s.y), size, size}, true);
        vp::drawMark(s.g, {static_cast<float>(x), static_cast<float>(s.y) + 72.0f, size, size},
                     false);
        x += static_cast<int>(size) + 16;
    }
    // A wide area: the mark keeps to the top-left corner.
    s.g.setColour(vp::line2);
    // Outlines the area handed to drawMark, so that the mark's place within it can be judged.
    s.g.drawRect(x, s.y, 96, 48);
    vp::drawMark(s.g, {static_cast<float>(x), static_cast<float>(s.y), 96.0f, 48.0f}, true);
    x += 120;
    for (const float size : {12.0f, 24.0f, 48.0f})
    {
        vp::drawBrandMark(s.g, {static_cast<float>(x), static_cast<float>(s.y), size, size});
        x += static_cast<int>(size) + 16;
    }
    // As in the header: the small mark beside the maker's name.
    vp::drawBrandMark(s.g, {static_cast<float>(x), static_cast<float>(s.y) + 2.5f, 12.0f, 12.0f});
    s.g.setColour(vp::faint);
    s.g.setFont(vp::font(11.0f, vp::Weight::regular));
    // The text box is 15 high from y + 1 and the mark 12 high from y + 2.5, so both are centred on
    // y + 8.5.
    s.g.drawText("Orlentis Audio", x + 15, s.y + 1, 100, 15, juce::Justification::centredLeft);
    s.y += 160;
}
} // namespace

// Draws the sections in order into one image, then writes it out. Returns 2 for wrong usage and 1
// when the file cannot be written.
int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: widget_sheet <out.png>\n";
        return 2;
    }
    // Declared before the look-and-feel and the image so that JUCE is running before they are made
    // and is shut down after they are gone.
    const juce::ScopedJuceInitialiser_GUI juce;
    VexaLookAndFeel lf;

    juce::Image image(juce::Image::ARGB, kWidth * kScale, kHeight * kScale, true);
    {
        // The inner scope destroys the context, finishing its drawing, before the image is
        // encoded.
        juce::Graphics g(image);
        // Scaling the context rather than the finished image lets text and curves be rendered at
        // full resolution.
        g.addTransform(juce::AffineTransform::scale(static_cast<float>(kScale)));
        g.fillAll(vp::bg);
        Sheet sheet{g, lf};
        textButtons(sheet);
        toggles(sheet);
        fields(sheet);
        menuAndTooltip(sheet);
        palette(sheet);
        faces(sheet);
        marks(sheet);
        // The sections add up to 1075 plus twice the popup menu border. A figure above kHeight
        // means the bottom of the sheet was cut off, so kHeight must grow with any added rows.
        std::cout << "sheet height used: " << sheet.y << "\n";
    }

    // A relative argument is resolved against the working directory; an absolute path is used as
    // it is.
    const juce::File out =
        juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
    out.getParentDirectory().createDirectory();
    // A FileOutputStream appends to an existing file, so without this the new image would follow
    // the old one's bytes.
    out.deleteFile();
    juce::FileOutputStream stream(out);
    if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, stream))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    std::cout << out.getFullPathName() << "\n";
    return 0;
}
