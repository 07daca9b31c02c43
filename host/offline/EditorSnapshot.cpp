/*
 * Gets a view of the session's instance through the view procedure the effect registered. It opens
 * the view without a parent, reads its size, has it render into a pixel buffer, and copies the
 * pixels into a JUCE image. writePngFile stores such an image through NewFile and putInPlace.
 */
#include "host/offline/EditorSnapshot.h"

#include "host/offline/OutputFile.h"

#include <memory>
#include <vector>

namespace korv::offline
{
juce::Image renderEditorSnapshot (OfflineSession& session, std::string& error)
{
    const auto procedure = session.effect().viewProcedure;
    if (procedure == nullptr)
    {
        error = "the plug-in registered no view";
        return {};
    }

    aax::IView* made = nullptr;
    auto result = procedure (&session.instance(), &made);
    // Releaser releases the view on every return below.
    const std::unique_ptr<aax::IView, Releaser> view (made);
    if (result != aax::kOk || view == nullptr)
    {
        error = "the plug-in made no view (result " + std::to_string (result) + ")";
        return {};
    }

    // No parent: the library's JUCE is not ours, and no display is needed.
    if ((result = view->open (nullptr)) != aax::kOk)
    {
        error = "the plug-in's view did not open (result " + std::to_string (result) + ")";
        return {};
    }

    std::int32_t width = 0, height = 0;
    if (view->getSize (&width, &height) != aax::kOk || width <= 0 || height <= 0)
    {
        error = "the plug-in's view has no size";
        return {};
    }

    // The size is multiplied in size_t so a large view does not overflow int; the buffer holds
    // width × height 32-bit pixels, row after row.
    std::vector<std::uint32_t> pixels (size_t (width) * size_t (height));
    if ((result = view->renderPixels (pixels.data(), width, height, width)) != aax::kOk)
    {
        error = "the plug-in's view did not render (result " + std::to_string (result) + ")";
        return {};
    }
    view->close();

    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Each word holds alpha in the top byte, then red, green and blue; 0xFF102030 becomes
            // opaque red 16, green 32, blue 48.
            const auto argb = pixels[size_t (y) * size_t (width) + size_t (x)];
            *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))
                = juce::PixelARGB (juce::uint8 (argb >> 24), juce::uint8 (argb >> 16), juce::uint8 (argb >> 8),
                                   juce::uint8 (argb));
        }
    return image;
}

bool writePngFile (const juce::File& file, const juce::Image& image, bool force, std::string& error)
{
    NewFile png (file);
    // The && skips putInPlace when the PNG could not be written, so a failed encode puts no file
    // in place.
    return png.write ([&image] (juce::OutputStream& out, std::string&) { return juce::PNGImageFormat().writeImageToStream (image, out); },
                      error)
        && putInPlace ({ &png }, force, error);
}
} // namespace korv::offline
