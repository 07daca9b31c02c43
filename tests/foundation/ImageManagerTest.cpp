#include "core/ImageManager.h"
#include "platform/DisplayScale.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
juce::Image smallImage (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    image.clear (image.getBounds(), colour);
    return image;
}

const juce::Identifier tag ("2xResolution");
} // namespace

TEST (ImageManager, OnlyATwoTimesDisplayCountsAsHighResolution)
{
    struct Case { double scale; bool high; };
    for (auto c : { Case { 2.0, true }, Case { 1.0, false }, Case { 1.5, false }, Case { 3.0, false } })
    {
        korv::ImageManager manager (c.scale);
        EXPECT_EQ (manager.isHighResolution(), c.high) << c.scale;

        const auto image = smallImage (juce::Colours::red);
        manager.setImage (3, image);
        const auto* properties = manager.getImage (3).getProperties();
        ASSERT_NE (properties, nullptr);
        ASSERT_TRUE (properties->contains (tag)) << c.scale;
        EXPECT_TRUE ((*properties)[tag].isBool());
        EXPECT_EQ ((bool) (*properties)[tag], c.high) << c.scale;
        // Stored, not copied: the very pixel data that was handed in.
        EXPECT_EQ (manager.getImage (3).getPixelData(), image.getPixelData());
    }
}

TEST (ImageManager, SecondImageUnderAnIndexReplacesTheFirst)
{
    korv::ImageManager manager (1.0);
    const auto first = smallImage (juce::Colours::red);
    const auto second = smallImage (juce::Colours::blue);
    manager.setImage (5, first);
    manager.setImage (6, first);
    manager.setImage (5, second);

    EXPECT_EQ (manager.getImage (5).getPixelData(), second.getPixelData());
    EXPECT_EQ (manager.getImage (5).getPixelAt (0, 0), juce::Colours::blue);
    EXPECT_EQ (manager.getImage (6).getPixelData(), first.getPixelData());
}

TEST (ImageManager, MissingIndexGivesANullImageAndStoresNothing)
{
    korv::ImageManager manager (2.0);
    EXPECT_FALSE (manager.getImage (7).isValid());

    // Writing through the returned reference must not put anything under that index.
    manager.getImage (7) = smallImage (juce::Colours::green);
    EXPECT_FALSE (manager.getImage (7).isValid());

    manager.setImage (1, smallImage (juce::Colours::red));
    EXPECT_FALSE (manager.getImage (7).isValid());
    EXPECT_TRUE (manager.getImage (1).isValid());
}

TEST (ImageManager, NullImageIsStoredWithoutATag)
{
    korv::ImageManager manager (2.0);
    manager.setImage (2, smallImage (juce::Colours::red));
    manager.setImage (2, juce::Image());
    EXPECT_FALSE (manager.getImage (2).isValid());
    EXPECT_EQ (manager.getImage (2).getProperties(), nullptr);
}

TEST (DisplayScale, MachineWithoutADisplayHasScaleOne)
{
    // Run alone (as CTest does) this process has not spoken to an X server yet, so taking
    // DISPLAY away leaves JUCE without a primary display.
    const juce::String saved (std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "");
    unsetenv ("DISPLAY");

    EXPECT_EQ (korv::platform::mainDisplayScale(), 1.0);
    EXPECT_FALSE (korv::ImageManager().isHighResolution());

    if (saved.isNotEmpty())
        setenv ("DISPLAY", saved.toRawUTF8(), 1);
}

TEST (DisplayScale, DefaultManagerFollowsTheMainDisplay)
{
    // Under xvfb-run there is a primary display; in a process that already dropped DISPLAY
    // (the test above, when the whole suite runs in one process) there is none.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const double expected = display != nullptr ? display->scale : 1.0;
    EXPECT_EQ (korv::platform::mainDisplayScale(), expected);
    EXPECT_EQ (korv::ImageManager().isHighResolution(), expected == 2.0);
}

TEST (DisplayScale, BuiltOffTheMessageThreadTheManagerAsksTheDisplayOnlyOnIt)
{
    // A host may build an instance on a thread of its own; JUCE's desktop belongs to the message
    // thread. Made to look like a two-times display here, so that an answer from the display
    // shows.
    juce::Desktop::getInstance().setGlobalScaleFactor (2.0f);
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const bool twoTimes = display != nullptr && display->scale == 2.0;

    std::unique_ptr<korv::ImageManager> manager;
    double scaleThere = 0.0;
    bool highThere = true;
    std::thread host ([&]
    {
        manager = std::make_unique<korv::ImageManager>();
        highThere = manager->isHighResolution();
        scaleThere = korv::platform::mainDisplayScale();
    });
    host.join();

    EXPECT_FALSE (highThere);
    EXPECT_EQ (scaleThere, 1.0);

    // Here, on the message thread, the display is asked at the first use.
    EXPECT_EQ (manager->isHighResolution(), twoTimes);
    EXPECT_EQ (korv::platform::mainDisplayScale(), twoTimes ? 2.0 : 1.0);
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
}
