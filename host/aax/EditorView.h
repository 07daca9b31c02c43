#pragma once

#include "host/aax/AaxInterface.h"
#include "host/aax/InstanceFactory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace korv::aax
{
class PluginInstance;

// A view of one instance: the processor's editor, put into the parent the host hands over.
// The instance knows its views and closes them before its processor goes, so an editor never
// outlives the processor it shows, whichever the host releases first.
class EditorView final : public IView,
                         private juce::ComponentListener
{
public:
    explicit EditorView (PluginInstance& owner);
    ~EditorView() override;

    // The procedure the description registers: a view of an instance made by this library.
    static Result create (IPluginInstance* instance, IView** view);

    void release() override;
    Result open (IViewContainer* container) override;
    Result close() override;
    bool isOpen() const override { return editor != nullptr; }
    Result getSize (std::int32_t* width, std::int32_t* height) const override;
    Result renderPixels (std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                         std::int32_t rowStride) override;

    // In-process access for the layer's tests; not part of the host contract.
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    // Called by the instance as it goes: the editor is deleted, the view stays until released.
    void instanceGoing();

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    LiveObject liveObject;
    PluginInstance* instance = nullptr;
    IViewContainer* container = nullptr;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// The procedures the description registers for the processors a factory makes.
template <ProcessorFactory factory>
CreationProcedures creationProceduresFor()
{
    return { &EditorView::create, &createEffectParameters<factory> };
}
} // namespace korv::aax
