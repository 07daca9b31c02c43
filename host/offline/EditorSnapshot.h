#pragma once

// The offline host's look at the plug-in's editor: opens a view of the session's instance through
// the procedure the effect registered, off-screen, and paints it into an image.

#include "host/offline/OfflineRender.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace korv::offline
{
// The view at its own size; an invalid image, with a one-line reason, on failure.
juce::Image renderEditorSnapshot (OfflineSession& session, std::string& error);

// Writes the image as a PNG file, whole or not at all; an existing file only with `force`.
bool writePngFile (const juce::File& file, const juce::Image& image, bool force, std::string& error);
} // namespace korv::offline
