#include "lookandfeel/VexaLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
struct FaceCase
{
    vp::Weight weight;
    const char* family;
    const char* style;
};

const FaceCase kFaces[]{{vp::Weight::regular, "Geist", "Regular"},
                        {vp::Weight::medium, "Geist", "Medium"},
                        {vp::Weight::semiBold, "Geist", "SemiBold"},
                        {vp::Weight::mono, "Geist Mono", "Medium"}};

// 13.3 is off the grid of cached sizes, 0.1 and 80 are outside the sizes in use.
const float kSizes[]{11.0f, 12.0f, 12.5f, 13.3f, 17.0f, 28.0f, 0.1f, 80.0f};
} // namespace

TEST(Fonts, EachWeightIsItsGeistFaceAtThePointHeightAsked)
{
    const VexaLookAndFeel lf;
    const juce::SharedResourcePointer<vp::Typefaces> faces;
    for (const auto& face : kFaces)
        for (const float size : kSizes)
        {
            SCOPED_TRACE(juce::String(face.family) + " " + face.style + " " + juce::String(size));
            const juce::Font f = vp::font(size, face.weight);
            const auto typeface = f.getTypefacePtr();
            ASSERT_NE(typeface, nullptr);
            EXPECT_EQ(typeface->getName(), face.family);
            EXPECT_EQ(typeface->getStyle(), face.style);
            EXPECT_EQ(typeface.get(), faces->get(face.weight).get());
            EXPECT_NEAR(f.getHeightInPoints(), size, size * 1e-4f);
        }
}

TEST(Fonts, MonoIsMonospacedAndSansIsNot)
{
    const VexaLookAndFeel lf;
    const auto mono = vp::font(12.0f, vp::Weight::mono);
    const auto sans = vp::font(12.0f, vp::Weight::regular);
    EXPECT_FLOAT_EQ(mono.getStringWidthFloat("iiii"), mono.getStringWidthFloat("MMMM"));
    EXPECT_LT(sans.getStringWidthFloat("iiii"), sans.getStringWidthFloat("MMMM"));
}

TEST(Fonts, TwoCallsShareOneTypefaceObject)
{
    const VexaLookAndFeel lf;
    EXPECT_EQ(vp::font(12.0f, vp::Weight::mono).getTypefacePtr().get(),
              vp::font(12.0f, vp::Weight::mono).getTypefacePtr().get());
    EXPECT_EQ(vp::font(12.0f, vp::Weight::mono).getTypefacePtr().get(),
              vp::font(21.7f, vp::Weight::mono).getTypefacePtr().get());
    EXPECT_NE(vp::font(12.0f, vp::Weight::mono).getTypefacePtr().get(),
              vp::font(12.0f, vp::Weight::medium).getTypefacePtr().get());
}

TEST(Fonts, CreatingAndDestroyingFontsNeverReloadsTheTypefaces)
{
    const VexaLookAndFeel lf;
    const juce::SharedResourcePointer<vp::Typefaces> faces;
    const auto* regular = faces->regular.get();
    const auto* mono = faces->mono.get();

    // Warm every size once, then count the typeface's holders: fonts made and dropped after
    // that must leave the count where it was and never bring a new typeface.
    for (const float size : kSizes)
        vp::font(size, vp::Weight::regular);
    const int holders = faces->regular->getReferenceCount();

    for (int round = 0; round < 200; ++round)
        for (const float size : kSizes)
        {
            const auto f = vp::font(size, vp::Weight::regular);
            ASSERT_EQ(f.getTypefacePtr().get(), regular);
            ASSERT_EQ(vp::font(size, vp::Weight::mono).getTypefacePtr().get(), mono);
        }
    EXPECT_EQ(faces->regular->getReferenceCount(), holders);
    EXPECT_EQ(faces->regular.get(), regular);
}

TEST(Fonts, ChangingAReturnedFontLeavesTheNextOneAlone)
{
    const VexaLookAndFeel lf;
    auto f = vp::font(12.0f, vp::Weight::regular);
    f.setHeight(50.0f);
    f.setBold(true);
    const auto again = vp::font(12.0f, vp::Weight::regular);
    EXPECT_NEAR(again.getHeightInPoints(), 12.0f, 1e-3f);
    EXPECT_FALSE(again.isBold());
}

TEST(Fonts, WorkWithoutALookAndFeelAndOutliveTheTypefaceSet)
{
    // Nothing holds the set here: the call loads it for itself and the font keeps its face.
    const juce::Font f = vp::font(14.0f, vp::Weight::semiBold);
    EXPECT_EQ(f.getTypefacePtr()->getStyle(), "SemiBold");
    EXPECT_GT(f.getStringWidthFloat("Rast"), 0.0f);

    const auto image = [&f]
    {
        juce::Image im(juce::Image::ARGB, 60, 24, true, juce::SoftwareImageType());
        juce::Graphics g(im);
        g.setColour(juce::Colours::white);
        g.setFont(f);
        g.drawText("Rast", 0, 0, 60, 24, juce::Justification::centred);
        return im;
    }();
    int painted = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x)
            painted += image.getPixelAt(x, y).getAlpha() > 0;
    EXPECT_GT(painted, 20);
}

TEST(Fonts, LookAndFeelDefaultSansSerifIsGeistRegular)
{
    VexaLookAndFeel lf;
    const juce::SharedResourcePointer<vp::Typefaces> faces;
    EXPECT_EQ(lf.getTypefaceForFont(juce::Font(13.0f)).get(), faces->regular.get());
}

TEST(Fonts, CharactersGeistLacksComeFromTheFallbackFontNotAnEmptyBox)
{
    const VexaLookAndFeel lf;
    const auto draw = [](const juce::String& text)
    {
        juce::Image im(juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
        juce::Graphics g(im);
        g.setColour(juce::Colours::white);
        g.setFont(vp::font(24.0f, vp::Weight::regular));
        g.drawSingleLineText(text, 4, 30);
        return im;
    };
    const auto same = [](const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    // U+266F (sharp sign, used in note names) is not in Geist; U+10FFFD is in no font at all.
    const auto sharp = draw(juce::String::charToString(0x266F));
    const auto box = draw(juce::String::charToString(0x10FFFD));
    const auto c = draw("C");
    EXPECT_FALSE(same(sharp, box));
    EXPECT_FALSE(same(c, box));

    // Characters Geist has keep Geist's own outline.
    juce::MemoryBlock file;
    ASSERT_TRUE(
        juce::File(QANTREL_SOURCE_DIR "/lookandfeel/fonts/Geist-Regular.ttf").loadFileAsData(file));
    const auto raw = juce::Typeface::createSystemTypefaceFor(file.getData(), file.getSize());
    juce::Path ours, theirs;
    const auto face = vp::font(24.0f, vp::Weight::regular).getTypefacePtr();
    face->getOutlineForGlyph('R', ours);
    raw->getOutlineForGlyph('R', theirs);
    EXPECT_FALSE(ours.isEmpty());
    EXPECT_TRUE(ours == theirs);
}

TEST(Fonts, EmbeddedFilesAreTheGeistReleaseFiles)
{
    const std::pair<const char*, juce::int64> files[]{{"Geist-Regular.ttf", 126048},
                                                      {"Geist-Medium.ttf", 127660},
                                                      {"Geist-SemiBold.ttf", 127872},
                                                      {"GeistMono-Medium.ttf", 149328}};
    const juce::File folder(QANTREL_SOURCE_DIR "/lookandfeel/fonts");
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(folder.getChildFile(name).getSize(), bytes) << name;
    EXPECT_TRUE(
        folder.getChildFile("LICENSE.txt").loadFileAsString().contains("SIL Open Font License"));
}
