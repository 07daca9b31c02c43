#include "core/ImageManager.h"

#include "platform/DisplayScale.h"

namespace korv
{
ImageManager::ImageManager() : ImageManager (platform::mainDisplayScale())
{
}

ImageManager::ImageManager (double displayScale) : highResolution (displayScale == 2.0)
{
}

bool ImageManager::isHighResolution()
{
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
    // A null image has no property set to carry the tag.
    if (auto* properties = image.getProperties())
        properties->set ("2xResolution", highResolution);

    images[index] = std::move (image);
}
} // namespace korv
