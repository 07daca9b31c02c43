/*
 * Abstract interface for images stored by integer index, plus a display-resolution flag.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace korv
{
class IImageManager
{
public:
    virtual ~IImageManager() = default;

    virtual bool isHighResolution() = 0;
    virtual juce::Image& getImage (int index) = 0;
    virtual void setImage (int index, juce::Image image) = 0;
};
} // namespace korv
