/*
 * Shows an instance's processor editor inside the parent component the host's view container
 * supplies, and reports its size and pixels back. The constructor registers the view with its
 * PluginInstance, so that instance can call instanceGoing and close the editor before its
 * processor is destroyed. The editor exists only between open and close. While it exists, the view
 * listens to it and forwards each resize to the container.
 */
#include "host/aax/EditorView.h"

#include "host/aax/PluginInstance.h"

#include <algorithm>

namespace korv::aax
{
EditorView::EditorView (PluginInstance& owner) : instance (&owner)
{
    instance->addView (*this);
}

EditorView::~EditorView()
{
    // Closing first hands the editor back to the processor while the instance can still be
    // reached. The unregistering afterwards is skipped when instanceGoing has already cleared the
    // instance.
    close();
    if (instance != nullptr)
        instance->removeView (*this);
}

Result EditorView::create (IPluginInstance* hostInstance, IView** view)
{
    if (view == nullptr)
        return kErrorInvalidArgument;
    *view = nullptr;

    // The host pointer is only accepted if it names a live PluginInstance. A handle from elsewhere
    // yields kErrorInvalidArgument, and *view stays null.
    auto* owner = PluginInstance::fromHost (hostInstance);
    if (owner == nullptr)
        return kErrorInvalidArgument;

    *view = new EditorView (*owner);
    return kOk;
}

void EditorView::release() { delete this; }

Result EditorView::open (IViewContainer* newContainer)
{
    if (instance == nullptr)
        return kErrorNotInitialised;

    auto& processor = instance->getProcessor();
    // Only one editor per processor is allowed. A second view, or a processor whose editor another
    // wrapper already shows, gets kErrorBusy.
    if (editor != nullptr || processor.getActiveEditor() != nullptr)
        return kErrorBusy;

    // The processor keeps track of the editor it made, the way every wrapper expects.
    editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return kErrorNoEditor;

    container = newContainer;
    // Without a container, or when the container gives no parent, the editor is only made visible
    // and is not attached anywhere.
    auto* parent = container != nullptr ? static_cast<juce::Component*> (container->parentComponent()) : nullptr;
    if (parent != nullptr)
        parent->addAndMakeVisible (*editor);
    else
        editor->setVisible (true);

    editor->addComponentListener (this);
    return kOk;
}

Result EditorView::close()
{
    if (editor == nullptr)
        return kOk;

    editor->removeComponentListener (this);
    if (auto* parent = editor->getParentComponent())
        parent->removeChildComponent (editor.get());

    // The processor forgets its editor before it goes, as every wrapper tells it.
    editor->processor.editorBeingDeleted (editor.get());
    editor.reset();
    container = nullptr;
    return kOk;
}

Result EditorView::getSize (std::int32_t* width, std::int32_t* height) const
{
    if (width == nullptr || height == nullptr)
        return kErrorInvalidArgument;
    if (editor == nullptr)
        return kErrorNotInitialised;

    *width = editor->getWidth();
    *height = editor->getHeight();
    return kOk;
}

Result EditorView::renderPixels (std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                 std::int32_t rowStride)
{
    // A stride below the width would make the rows overlap. For example, width 100 and stride 96
    // is rejected.
    if (pixels == nullptr || width <= 0 || height <= 0 || rowStride < width)
        return kErrorInvalidArgument;
    if (editor == nullptr)
        return kErrorNotInitialised;

    // The image starts cleared, so anything the editor leaves unpainted comes out as transparent
    // zero pixels.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // Painting the whole component does not clip to it: a fillAll would flood the image.
        g.reduceClipRegion (editor->getLocalBounds());
        editor->paintEntireComponent (g, true);
    }

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        // Row y starts y times rowStride pixels into the host buffer. With a stride of 128 and a
        // width of 100, row 2 starts at element 256, and elements 100 to 127 of each row are left
        // untouched.
        auto* row = pixels + std::ptrdiff_t (y) * rowStride;
        for (int x = 0; x < width; ++x)
            row[x] = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getNativeARGB();
    }
    return kOk;
}

void EditorView::instanceGoing()
{
    // After this the view still exists but has no instance, so a later open returns
    // kErrorNotInitialised.
    close();
    instance = nullptr;
}

void EditorView::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Moves are ignored, and only the editor this view owns is reported.
    if (wasResized && container != nullptr && &component == editor.get())
        container->viewSizeChanged (component.getWidth(), component.getHeight());
}
} // namespace korv::aax
