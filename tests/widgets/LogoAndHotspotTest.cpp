/*
 * Checks the KorvaneLogo mark, the invisible BlankButton hotspot, and two images embedded in
 * DravikData. The logo tests paint at several sizes and aspect ratios and probe fractions of the
 * bounds for inside or outside the mark. The hotspot test renders each button state, then clicks
 * through the message loop. The image tests decode the embedded bytes, then check their size,
 * alpha, colours and shape. The last test also writes a PNG artefact for a person to inspect.
 */
#include "WidgetFixture.h"

#include "widgets/BlankButton.h"
#include "widgets/KitImages.h"

using namespace dravik::test;

namespace
{
struct LogoCase
{
    const char* name;
    int w, h;
    bool draws;
};

// Readable test names in CTest.
void PrintTo (const LogoCase& c, std::ostream* os) { *os << c.name; }

class LogoSizes : public ::testing::TestWithParam<LogoCase>
{
};

// Paints straight into a 4 × 4 image whatever the logo's size. Pixel (0, 0) carries alpha only if
// something was drawn there.
TEST_P (LogoSizes, DrawsFromTwoPixelsOnEitherAxis)
{
    const auto& c = GetParam();
    KorvaneLogo logo;
    logo.fillColour = juce::Colours::white;
    logo.setSize (c.w, c.h);

    juce::Image image (juce::Image::ARGB, 4, 4, true);
    {
        juce::Graphics g (image);
        logo.paint (g);
    }

    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() > 0, c.draws); // the bar's corner
}

// At 1 × 1 nothing is drawn. Two pixels along either axis are enough to draw.
INSTANTIATE_TEST_SUITE_P (Logo, LogoSizes,
                          ::testing::Values (LogoCase { "oneByOne", 1, 1, false }, LogoCase { "twoByOne", 2, 1, true },
                                             LogoCase { "oneByTwo", 1, 2, true }),
                          [] (const auto& row) { return std::string (row.param.name); });

// The mark at the toolbar's size, stretched to any other: probes in unit-square terms.
struct Probe
{
    float x, y;
    bool inside;
};

TEST (Logo, TheMarkFillsItsBoundsAtAnyAspectRatio)
{
    // Probes in unit-square terms, each stating whether it must hit the white mark.
    const Probe probes[] = {
        { 0.15f, 0.06f, true },  // the bar
        { 0.15f, 0.50f, false }, // under the bar
        { 0.56f, 0.50f, true },  // the long stroke half way
        { 0.80f, 0.50f, true },  // the short stroke
        { 0.90f, 0.90f, false }, // below the short stroke
        { 0.50f, 0.02f, false }, // between the bar and the long stroke
    };

    // The toolbar size, the same size ×10, and a portrait shape, so the mark must stretch to any
    // aspect ratio.
    for (auto [w, h] : { std::pair { 36, 17 }, std::pair { 360, 170 }, std::pair { 200, 400 } })
    {
        KorvaneLogo logo;
        logo.fillColour = juce::Colours::white;
        logo.setSize (w, h);
        // Rendered on black, so a brightness above 0.5 can only come from the white fill.
        const auto image = render (logo, "logo-" + juce::String (w) + "x" + juce::String (h), juce::Colours::black);

        for (auto p : probes)
            EXPECT_EQ (image.getPixelAt ((int) (p.x * (float) w), (int) (p.y * (float) h)).getBrightness() > 0.5f,
                       p.inside)
                << w << "x" << h << " at " << p.x << ", " << p.y;
    }
}

// With no fillColour set, all 36 × 17 pixels must stay fully transparent.
TEST (Logo, WithoutColoursNothingIsVisible)
{
    KorvaneLogo logo;
    logo.setSize (36, 17);
    const auto image = render (logo);

    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 36; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

TEST (Hotspot, DrawsNothingButClicksAndShowsTheHand)
{
    BlankButton button;
    button.setSize (80, 20);
    EXPECT_EQ (button.getName(), "BlankButton");
    // The hotspot always shows the pointing-hand cursor.
    EXPECT_TRUE (button.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Every state must render transparent; every second pixel on each axis is sampled.
    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        button.setState (state);
        const auto image = render (button);
        for (int y = 0; y < 20; y += 2)
            for (int x = 0; x < 80; x += 2)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
    }
    // Back to the normal state before clicking.
    button.setState (juce::Button::buttonNormal);

    struct Counter : juce::Button::Listener
    {
        int clicks = 0;
        void buttonClicked (juce::Button*) override { ++clicks; }
    } counter;
    button.addListener (&counter);
    // triggerClick delivers the click asynchronously, so the message loop is pumped before
    // counting.
    button.triggerClick();
    pump (30);
    // counter is destroyed before button, so it must be removed first.
    button.removeListener (&counter);
    EXPECT_EQ (counter.clicks, 1);
}

struct ImageCase
{
    const char* name;
    const char* data;
    int size;
    int w, h;
};

// Readable test names in CTest.
void PrintTo (const ImageCase& c, std::ostream* os) { *os << c.name; }

class KitImages : public ::testing::TestWithParam<ImageCase>
{
};

TEST_P (KitImages, AreEmbeddedAtTheirSizesWithAlpha)
{
    const auto& c = GetParam();
    // Decodes the embedded bytes with whichever JUCE image format recognises them.
    const auto image = juce::ImageFileFormat::loadFrom (c.data, (size_t) c.size);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), c.w);
    EXPECT_EQ (image.getHeight(), c.h);
    EXPECT_TRUE (image.hasAlphaChannel());

    // Transparent corners, something opaque inside.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // Both opposite corners must be fully transparent.
    EXPECT_EQ (image.getPixelAt (c.w - 1, c.h - 1).getAlpha(), 0);
    // Counts fully opaque pixels; at least one is required.
    int opaque = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            opaque += image.getPixelAt (x, y).getAlpha() == 255 ? 1 : 0;
    EXPECT_GT (opaque, 0);
}

// The close glyph is expected at 42 × 42 and the logo at 807 × 540.
INSTANTIATE_TEST_SUITE_P (
    Resources, KitImages,
    ::testing::Values (ImageCase { "closeGlyph", DravikData::temp9, DravikData::temp9Size, 42, 42 },
                       ImageCase { "logo", DravikData::temp_binary_data_4, DravikData::temp_binary_data_4Size, 807, 540 }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (KitImagesLook, TheCloseGlyphIsALightCrossOutlinedInDarkGreyAndTheLogoIsWhite)
{
    const auto glyph = juce::ImageFileFormat::loadFrom (DravikData::temp9, (size_t) DravikData::temp9Size);
    // (21, 21) is the glyph's middle, inside the light cross.
    const auto centre = glyph.getPixelAt (21, 21);
    EXPECT_GT (centre.getBrightness(), 0.75f);
    EXPECT_EQ (centre.getAlpha(), 255);

    // Along the diagonal: light inside the arm, dark grey at its end, then nothing.
    bool sawOutline = false;
    // Walks the diagonal from the middle to the bottom-right corner.
    for (int i = 21; i < 42; ++i)
    {
        const auto c = glyph.getPixelAt (i, i);
        // An outline pixel is nearly opaque with its red channel within 12 of 0x33.
        sawOutline |= c.getAlpha() > 200 && std::abs (c.getRed() - 0x33) < 12;
    }
    EXPECT_TRUE (sawOutline);

    // The cross spans about 18 px: the opaque columns on the middle-free top row of the arms.
    int left = 42, right = -1;
    // The horizontal span of bright, mostly opaque pixels must be 18 px, give or take 3.
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 42; ++x)
            if (glyph.getPixelAt (x, y).getAlpha() > 128 && glyph.getPixelAt (x, y).getBrightness() > 0.75f)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }
    EXPECT_NEAR (right - left + 1, 18, 3);

    const auto logo = juce::ImageFileFormat::loadFrom (DravikData::temp_binary_data_4,
                                                       (size_t) DravikData::temp_binary_data_4Size);
    // Samples every 7th pixel of the logo. Any visible sample must have all three channels at 240
    // or more.
    for (int y = 0; y < logo.getHeight(); y += 7)
        for (int x = 0; x < logo.getWidth(); x += 7)
        {
            const auto c = logo.getPixelAt (x, y);
            if (c.getAlpha() > 0)
            {
                ASSERT_GE (juce::jmin (c.getRed(), c.getGreen(), c.getBlue()), 240) << x << ", " << y;
            }
        }

    // Leave both on a dark ground for a person to look at.
    juce::Image view (juce::Image::ARGB, 807 + 42 + 20, 540, true);
    {
        juce::Graphics g (view);
        g.fillAll (juce::Colour (0xff252526));
        g.drawImageAt (logo, 0, 0);
        g.drawImageAt (glyph, 817, 10);
    }
    auto file = artefactFolder().getChildFile ("widgets").getChildFile ("kit-images.png");
    file.getParentDirectory().createDirectory();
    // JUCE's FileOutputStream appends to an existing file, so the old artefact is deleted first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (view, out);
}
} // namespace
