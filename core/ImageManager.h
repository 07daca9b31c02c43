#pragma once

#include "core/IImageManager.h"

#include <map>

namespace korv
{
// Images by index, each tagged with whether the main display is a two-times display.
class ImageManager : public IImageManager
{
public:
    // Reads the main display's scale: at once on the message thread; built on another thread, at
    // the first use on the message thread, taking scale 1.0 until then.
    ImageManager();

    // For a known scale (tests, or a caller that already asked the display).
    explicit ImageManager (double displayScale);

    bool isHighResolution() override;
    juce::Image& getImage (int index) override;
    void setImage (int index, juce::Image image) override;

private:
    std::map<int, juce::Image> images;
    bool highResolution = false;
    bool scaleKnown = false;

    void readScaleOnMessageThread();

    // Returned for an index without an image, so that a lookup never inserts into the map.
    juce::Image missing;
};
} // namespace korv
