#include "core/ImageManager.h"

#include "platform/DisplayScale.h"

#include <juce_events/juce_events.h>

namespace korv
{
ImageManager::ImageManager()
{
    readScaleOnMessageThread();
}

ImageManager::ImageManager (double displayScale) : highResolution (displayScale == 2.0), scaleKnown (true)
{
}

void ImageManager::readScaleOnMessageThread()
{
    if (scaleKnown || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    highResolution = platform::mainDisplayScale() == 2.0;
    scaleKnown = true;
}

bool ImageManager::isHighResolution()
{
    readScaleOnMessageThread();
    return highResolution;
}

juce::Image& ImageManager::getImage (int index)
{
    const auto found = images.find (index);

    if (found != images.end())
        return found->second;

    // A caller may have assigned through the reference last time; hand out a null image again.
    missing = juce::Image();
    return missing;
}

void ImageManager::setImage (int index, juce::Image image)
{
    readScaleOnMessageThread();

    // A null image has no property set to carry the tag.
    if (auto* properties = image.getProperties())
        properties->set ("2xResolution", highResolution);

    images[index] = std::move (image);
}
} // namespace korv
