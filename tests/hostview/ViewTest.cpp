// The view the registration describes: opened and closed through the registered procedure, in
// a parent of the test's own, with the editor's lifetime tied to the instance's.

#include "host/HostDoubles.h"
#include "host/ProbeProcessor.h"

#include "host/aax/EditorView.h"
#include "host/offline/RecordingCollection.h"
#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

extern "C" korv::aax::Result ACFRegisterPlugin (korv::aax::ICollection*);
extern "C" korv::aax::Result ACFCanUnloadNow();

using namespace korv::aax;
using namespace korv::offline;
using namespace dravik::test;

namespace
{
using ViewPtr = std::unique_ptr<IView, Releaser>;

// What happened, in order, across the probe's processor and editor.
std::vector<std::string> events;

// A plain editor: a solid colour at a fixed starting size.
struct ProbeEditor final : juce::AudioProcessorEditor
{
    explicit ProbeEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (200, 100); }
    ~ProbeEditor() override { events.push_back ("editor deleted"); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff336699)); }
};

struct EditorProbe final : ProbeProcessor
{
    static juce::AudioProcessor* create() { return new EditorProbe(); }
    ~EditorProbe() override { events.push_back ("processor deleted"); }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return new ProbeEditor (*this); }
};

// The host's window: a component of the test's own, and the sizes the view reported.
struct Container final : IViewContainer
{
    void* parentComponent() override { return &parent; }
    void viewSizeChanged (std::int32_t w, std::int32_t h) override { sizes.emplace_back (w, h); }

    juce::Component parent;
    std::vector<std::pair<int, int>> sizes;
};

struct View : ::testing::Test
{
    void SetUp() override
    {
        ProbeProcessor::resetRecord();
        events.clear();
    }
    void TearDown() override { ProbeProcessor::resetRecord(); }

    static InstancePtr makeEditorInstance()
    {
        IPluginInstance* made = nullptr;
        createEffectParameters<&EditorProbe::create> (fourCharCode ("jccc"), &made);
        return InstancePtr (made);
    }

    static ViewPtr makeView (IPluginInstance* instance, Result expected = kOk)
    {
        IView* made = nullptr;
        EXPECT_EQ (EditorView::create (instance, &made), expected);
        return ViewPtr (made);
    }

    static std::pair<int, int> sizeOf (const IView& view)
    {
        std::int32_t w = -1, h = -1;
        EXPECT_EQ (view.getSize (&w, &h), kOk);
        return { w, h };
    }
};
} // namespace

TEST_F (View, OpensIntoTheHostsParentReportsItsSizeAndFollowsTheEditor)
{
    auto instance = makeEditorInstance();
    ASSERT_NE (instance, nullptr);
    auto view = makeView (instance.get());
    ASSERT_NE (view, nullptr);
    auto& editorView = static_cast<EditorView&> (*view);
    auto& processor = wrapperOf (instance).getProcessor();

    std::int32_t w = 0, h = 0;
    EXPECT_EQ (view->getSize (&w, &h), kErrorNotInitialised);   // nothing to measure while closed
    EXPECT_EQ (view->close(), kOk);

    Container container;
    ASSERT_EQ (view->open (&container), kOk);
    ASSERT_TRUE (view->isOpen());
    auto* editor = editorView.getEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getParentComponent(), &container.parent);
    EXPECT_TRUE (editor->isVisible());
    EXPECT_EQ (processor.getActiveEditor(), editor);
    EXPECT_EQ (sizeOf (*view), std::make_pair (200, 100));
    EXPECT_EQ (view->getSize (nullptr, &h), kErrorInvalidArgument);

    // The editor resizes itself: the view follows and tells the host; a move alone is no news.
    editor->setSize (320, 180);
    editor->setTopLeftPosition (5, 5);
    EXPECT_EQ (sizeOf (*view), std::make_pair (320, 180));
    EXPECT_EQ (container.sizes, (std::vector<std::pair<int, int>> { { 320, 180 } }));

    ASSERT_EQ (view->close(), kOk);
    EXPECT_FALSE (view->isOpen());
    EXPECT_EQ (container.parent.getNumChildComponents(), 0);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_EQ (events, std::vector<std::string> { "editor deleted" });
}

TEST_F (View, RendersTheOpenEditorIntoTheHostsPixels)
{
    auto instance = makeEditorInstance();
    auto view = makeView (instance.get());
    ASSERT_NE (view, nullptr);

    std::vector<std::uint32_t> pixels (300 * 120, 0x12345678u);
    EXPECT_EQ (view->renderPixels (pixels.data(), 200, 100, 300), kErrorNotInitialised);

    Container container;
    ASSERT_EQ (view->open (nullptr), kOk);   // off-screen: no parent, no size reports
    EXPECT_EQ (static_cast<EditorView&> (*view).getEditor()->getParentComponent(), nullptr);

    EXPECT_EQ (view->renderPixels (nullptr, 200, 100, 200), kErrorInvalidArgument);
    EXPECT_EQ (view->renderPixels (pixels.data(), 0, 100, 200), kErrorInvalidArgument);
    EXPECT_EQ (view->renderPixels (pixels.data(), 200, 100, 199), kErrorInvalidArgument);

    // Wider and taller than the editor, with a row stride beyond the width: the editor's area
    // is its colour, the rest transparent, and the padding of each row untouched.
    ASSERT_EQ (view->renderPixels (pixels.data(), 250, 120, 300), kOk);
    EXPECT_EQ (pixels[0], 0xff336699u);
    EXPECT_EQ (pixels[99 * 300 + 199], 0xff336699u);
    EXPECT_EQ (pixels[99 * 300 + 200], 0u);
    EXPECT_EQ (pixels[100 * 300 + 0], 0u);
    EXPECT_EQ (pixels[0 * 300 + 260], 0x12345678u);
}

TEST_F (View, OneOpenViewPerInstanceAndOnlyForInstancesOfTheLibrary)
{
    auto instance = makeEditorInstance();
    auto first = makeView (instance.get());
    auto second = makeView (instance.get());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    ASSERT_EQ (first->open (nullptr), kOk);
    EXPECT_EQ (first->open (nullptr), kErrorBusy);
    EXPECT_EQ (second->open (nullptr), kErrorBusy);
    ASSERT_EQ (first->close(), kOk);
    EXPECT_EQ (second->open (nullptr), kOk);

    // A processor without an editor, a null or foreign instance, no place for the view.
    IPluginInstance* made = nullptr;
    ASSERT_EQ (createEffectParameters<&ProbeProcessor::create> (fourCharCode ("jccc"), &made), kOk);
    const InstancePtr plain (made);
    auto viewOfPlain = makeView (plain.get());
    EXPECT_EQ (viewOfPlain->open (nullptr), kErrorNoEditor);
    EXPECT_FALSE (viewOfPlain->isOpen());

    RecordingHost notAnInstance;
    EXPECT_EQ (makeView (nullptr, kErrorInvalidArgument), nullptr);
    EXPECT_EQ (makeView (reinterpret_cast<IPluginInstance*> (&notAnInstance), kErrorInvalidArgument), nullptr);
    EXPECT_EQ (EditorView::create (instance.get(), nullptr), kErrorInvalidArgument);
}

TEST_F (View, ClosingTheInstanceWithAViewOpenDeletesTheEditorFirst)
{
    auto instance = makeEditorInstance();
    auto view = makeView (instance.get());
    Container container;
    ASSERT_EQ (view->open (&container), kOk);
    EXPECT_EQ (ACFCanUnloadNow(), kErrorBusy);

    instance.reset();
    EXPECT_EQ (events, (std::vector<std::string> { "editor deleted", "processor deleted" }));
    EXPECT_EQ (container.parent.getNumChildComponents(), 0);

    // The view outlives its instance as an empty shell until the host releases it.
    EXPECT_FALSE (view->isOpen());
    EXPECT_EQ (view->open (&container), kErrorNotInitialised);
    std::int32_t w = 0, h = 0;
    EXPECT_EQ (view->getSize (&w, &h), kErrorNotInitialised);
    EXPECT_EQ (view->close(), kOk);
    EXPECT_EQ (ACFCanUnloadNow(), kErrorBusy);
    view.reset();
    EXPECT_EQ (ACFCanUnloadNow(), kOk);
}

TEST_F (View, ReleasingAnOpenViewDeletesTheEditorAndTheInstanceCarriesOn)
{
    auto instance = makeEditorInstance();
    Container container;
    {
        auto view = makeView (instance.get());
        ASSERT_EQ (view->open (&container), kOk);
    }
    EXPECT_EQ (events, std::vector<std::string> { "editor deleted" });
    EXPECT_EQ (wrapperOf (instance).getProcessor().getActiveEditor(), nullptr);

    auto again = makeView (instance.get());
    EXPECT_EQ (again->open (&container), kOk);
}

// The product's own editor, through the procedures its registration hands out.
TEST (ProductView, OpensAndClosesTwentyTimesWithASizeChangeBetweenAndGoesBeforeTheInstance)
{
    RecordingCollection collection;
    ASSERT_EQ (ACFRegisterPlugin (&collection), kOk);
    ASSERT_EQ (collection.effects.size(), 1u);
    const auto& effect = collection.effects.front();
    ASSERT_NE (effect.viewProcedure, nullptr);
    ASSERT_NE (effect.effectParametersProcedure, nullptr);

    IPluginInstance* madeInstance = nullptr;
    ASSERT_EQ (effect.effectParametersProcedure (codeOf ("jccc"), &madeInstance), kOk);
    InstancePtr instance (madeInstance);
    ASSERT_EQ (instance->initialise (48000.0), kOk);
    auto& processor = wrapperOf (instance).getProcessor();

    IView* madeView = nullptr;
    ASSERT_EQ (effect.viewProcedure (instance.get(), &madeView), kOk);
    ViewPtr view (madeView);

    Container container;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_EQ (view->open (&container), kOk);
        auto* editor = static_cast<EditorView&> (*view).getEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getParentComponent(), &container.parent);

        // Opens at the size the host's parameter holds: 100 %.
        std::int32_t w = 0, h = 0;
        ASSERT_EQ (view->getSize (&w, &h), kOk);
        EXPECT_EQ (std::make_pair (w, h), std::make_pair (383, 444));

        // The editor's own size menu picks another size: the view follows and tells the host.
        auto* productEditor = dynamic_cast<DravikAudioProcessorEditor*> (editor);
        ASSERT_NE (productEditor, nullptr);
        const auto sizeIndex = round % 2 == 0 ? 2 : 0;
        const std::pair<int, int> expected = sizeIndex == 2 ? std::make_pair (478, 555) : std::make_pair (306, 355);
        auto& info = productEditor->panel.toolbar.editorInfo;
        info.sizeIndex = sizeIndex;
        info.sendSynchronousChangeMessage();
        ASSERT_FALSE (container.sizes.empty());
        EXPECT_EQ (container.sizes.back(), expected);
        ASSERT_EQ (view->getSize (&w, &h), kOk);
        EXPECT_EQ (std::make_pair (w, h), expected);

        ASSERT_EQ (view->close(), kOk);
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
        EXPECT_EQ (container.parent.getNumChildComponents(), 0);
    }

    // The last round leaves the view open; the instance goes first and takes the editor along.
    ASSERT_EQ (view->open (&container), kOk);
    instance.reset();
    EXPECT_FALSE (view->isOpen());
    EXPECT_EQ (container.parent.getNumChildComponents(), 0);
}
