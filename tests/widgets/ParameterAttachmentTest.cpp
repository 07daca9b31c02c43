/*
 * Checks korv::Vossel_ParameterAttachment and the free functions writeUserValue and
 * resetToDefault. The fixture adds a RecordingListener in its constructor and removes it in its
 * destructor. Binding an id delivers the parameter's current value at once. After that, only
 * changes of the bound parameter are delivered, with changes from another thread coalesced on the
 * message loop. The tests also pin down listener order, removal during a notification, destruction
 * with a change still pending, and which writes send gestures to the host.
 */
#include "WidgetFixture.h"

using namespace dravik::test;

namespace
{
struct AttachmentTest : ::testing::Test
{
    WidgetProcessor processor;
    korv::Vossel_ParameterAttachment attachment { processor.tree };
    RecordingListener listener;

    AttachmentTest() { attachment.addListener (&listener); }
    ~AttachmentTest() override { attachment.removeListener (&listener); }
};

struct BindCase
{
    const char* name;
    std::vector<juce::String> ids;        // bound in this order
    std::vector<float> valuesWhileBinding; // what the listener got
    bool boundAfter;
    juce::String followsId; // a later change of this parameter reaches the listener
    juce::String ignoresId; // a later change of this one does not
};

// Readable test names in CTest.
void PrintTo (const BindCase& c, std::ostream* os) { *os << c.name; }

class BindTable : public AttachmentTest, public ::testing::WithParamInterface<BindCase>
{
};

TEST_P (BindTable, DeliversTheCurrentValueAndFollowsOnlyTheBoundParameter)
{
    const auto& c = GetParam();
    // Gain is set to 6 dB through its range, and amount to 0.25. The listener receives values in
    // the parameters' own units, e.g. 6.0 for gain.
    processor.parameter (gainId).setValueNotifyingHost (processor.parameter (gainId).convertTo0to1 (6.0f));
    processor.parameter (amountId).setValueNotifyingHost (0.25f);

    for (const auto& id : c.ids)
        attachment.setParameterId (id);

    EXPECT_EQ (listener.values, c.valuesWhileBinding);
    // parameterId keeps the last id even when no such parameter exists.
    EXPECT_EQ (attachment.parameterId, c.ids.back());
    // juceAttachment is non-null only while a real parameter is bound.
    EXPECT_EQ (attachment.juceAttachment != nullptr, c.boundAfter);

    const auto before = listener.values.size();

    if (c.ignoresId.isNotEmpty())
    {
        processor.parameter (c.ignoresId).setValueNotifyingHost (0.9f);
        EXPECT_EQ (listener.values.size(), before);
    }

    if (c.followsId.isNotEmpty())
    {
        processor.parameter (c.followsId).setValueNotifyingHost (1.0f);
        ASSERT_EQ (listener.values.size(), before + 1);
        // The delivered value is denormalised through the parameter's range.
        EXPECT_FLOAT_EQ (listener.values.back(), processor.parameter (c.followsId).convertFrom0to1 (1.0f));
        EXPECT_EQ (listener.ids.strings.getLast(), c.followsId);
    }

    // Nothing reaches the parameters from the attachment itself.
    EXPECT_EQ (processor.begins (gainId) + processor.begins (amountId), 0);
}

// Binding an unknown id delivers nothing and drops any earlier binding. Binding the same id twice
// delivers the value twice. Rebinding follows only the new parameter.
INSTANTIATE_TEST_SUITE_P (
    Attachment, BindTable,
    ::testing::Values (
        BindCase { "unknown", { "nope" }, {}, false, {}, gainId },
        BindCase { "known", { gainId }, { 6.0f }, true, gainId, amountId },
        BindCase { "knownThenUnknown", { gainId, "nope" }, { 6.0f }, false, {}, gainId },
        BindCase { "sameTwice", { gainId, gainId }, { 6.0f, 6.0f }, true, gainId, {} },
        BindCase { "rebound", { gainId, amountId }, { 6.0f, 0.25f }, true, amountId, gainId },
        BindCase { "unknownThenKnown", { "nope", amountId }, { 0.25f }, true, amountId, {} }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST_F (AttachmentTest, OffThreadChangesArriveOnceWithTheLastValue)
{
    attachment.setParameterId (gainId);
    listener.values.clear();

    // Two values set off the message thread.
    setFromHostThread (processor.parameter (gainId), { 0.2f, 0.8f });
    EXPECT_TRUE (listener.values.empty()); // nothing before the message loop runs

    pump (50);
    ASSERT_EQ (listener.values.size(), 1u);
    // After the loop runs there is a single delivery, carrying the last value.
    EXPECT_FLOAT_EQ (listener.values[0], processor.parameter (gainId).convertFrom0to1 (0.8f));
}

TEST_F (AttachmentTest, ListenersAreCalledLastAddedFirstAndOnlyOnce)
{
    std::vector<int> order;
    RecordingListener a, b;
    a.onCall = [&] { order.push_back (1); };
    b.onCall = [&] { order.push_back (2); };

    // Only a and b stay registered.
    attachment.removeListener (&listener);
    attachment.addListener (&a);
    attachment.addListener (&b);
    // A second add of the same listener is ignored, so a is called once.
    attachment.addListener (&a); // already there

    attachment.setParameterId (amountId);
    // The last-added listener is called first.
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));

    // Removed before a and b go out of scope.
    attachment.removeListener (&a);
    attachment.removeListener (&b);
}

TEST_F (AttachmentTest, AListenerRemovingItselfMidWalkSkipsNoOther)
{
    RecordingListener first, middle, last;
    // middle removes itself from inside its own callback.
    middle.onCall = [&] { attachment.removeListener (&middle); };

    attachment.removeListener (&listener);
    attachment.addListener (&first);
    attachment.addListener (&middle);
    attachment.addListener (&last);

    attachment.setParameterId (amountId);
    EXPECT_EQ (first.values.size(), 1u);
    EXPECT_EQ (middle.values.size(), 1u);
    EXPECT_EQ (last.values.size(), 1u);

    // On the next change, middle is gone while first and last are still called.
    processor.parameter (amountId).setValueNotifyingHost (0.9f);
    EXPECT_EQ (first.values.size(), 2u);
    EXPECT_EQ (middle.values.size(), 1u);
    EXPECT_EQ (last.values.size(), 2u);

    attachment.removeListener (&first);
    attachment.removeListener (&last);
}

// A control owning its attachment, the way every kit control does.
struct OwningControl : korv::Vossel_ParameterListener
{
    // attachment is declared before calls, so it is built first and is ready to take this as a
    // listener.
    explicit OwningControl (juce::AudioProcessorValueTreeState& s, int& callCount) : attachment (s), calls (callCount)
    {
        attachment.addListener (this);
    }
    // Unregisters before the attachment member is destroyed.
    ~OwningControl() override { attachment.removeListener (this); }
    void parameterChangeCallback (juce::String, float) override { ++calls; }

    korv::Vossel_ParameterAttachment attachment;
    int& calls;
};

TEST_F (AttachmentTest, AChangePendingWhileTheControlGoesIsNeverDelivered)
{
    int calls = 0;
    auto control = std::make_unique<OwningControl> (processor.tree, calls);
    control->attachment.setParameterId (gainId);
    ASSERT_EQ (calls, 1);

    setFromHostThread (processor.parameter (gainId), { 0.9f });
    // The control, its attachment with it, is destroyed while the off-thread change still waits
    // for the message loop.
    control.reset();
    pump (50);

    // calls stays at the one delivery from binding; the pending change is dropped.
    EXPECT_EQ (calls, 1);
}

TEST_F (AttachmentTest, AUserChangeIsSetAndNotifiedWithoutAGestureAndComesBackAtOnce)
{
    attachment.setParameterId (gainId);
    listener.values.clear();

    // 0.75 normalised is 7.5 dB on this gain range. The listener hears it at once, and the host
    // sees one change with no gesture.
    korv::writeUserValue (processor.tree.getParameter (gainId), 0.75f);

    EXPECT_EQ (processor.changes (gainId), 1);
    EXPECT_FLOAT_EQ (processor.lastHostValue (gainId), 0.75f);
    EXPECT_EQ (processor.begins (gainId), 0);
    EXPECT_EQ (processor.ends (gainId), 0);
    ASSERT_EQ (listener.values.size(), 1u);
    EXPECT_FLOAT_EQ (listener.values[0], 7.5f);
}

struct ResetCase
{
    const char* id;
    float startNormalised; // < 0: leave the parameter at its default
    int gestures;
};

// Readable test names in CTest.
void PrintTo (const ResetCase& c, std::ostream* os) { *os << c.id << " from " << c.startNormalised; }

class ResetTable : public AttachmentTest, public ::testing::WithParamInterface<ResetCase>
{
};

TEST_P (ResetTable, AResetIsOneGestureAndNothingAtTheDefault)
{
    const auto& c = GetParam();
    // Read before binding; also serves as the expected default below.
    auto& p = processor.parameter (c.id);

    if (c.startNormalised >= 0.0f)
        p.setValueNotifyingHost (c.startNormalised);

    attachment.setParameterId (c.id);
    // Clears the counters so that only the reset is counted.
    processor.host.clear();

    korv::resetToDefault (attachment);

    EXPECT_EQ (processor.begins (c.id), c.gestures);
    EXPECT_EQ (processor.ends (c.id), c.gestures);
    EXPECT_EQ (processor.changes (c.id), c.gestures);
    EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1.0e-6f);

    // A second reset finds the default and sends nothing, also on the skewed parameter.
    processor.host.clear();
    korv::resetToDefault (attachment);
    EXPECT_EQ (processor.begins (c.id) + processor.changes (c.id), 0);
}

// Moved gain and freq parameters reset in one gesture, and at the default they send nothing.
// Amount is moved off its default by starting at 0. The name lambda builds e.g. "gainMoved" or
// "gainAtDefault".
INSTANTIATE_TEST_SUITE_P (Attachment, ResetTable,
                          ::testing::Values (ResetCase { "gain", 0.9f, 1 }, ResetCase { "gain", -1.0f, 0 },
                                             ResetCase { "freq", 0.9f, 1 }, ResetCase { "freq", -1.0f, 0 },
                                             ResetCase { "amount", 0.0f, 1 }),
                          [] (const auto& row) {
                              return std::string (row.param.id) + (row.param.gestures > 0 ? "Moved" : "AtDefault");
                          });

// With "nope" bound, resetToDefault changes nothing. writeUserValue is given whatever the tree
// returns for that id, and the listener hears nothing.
TEST_F (AttachmentTest, AnUnboundAttachmentResetsNothing)
{
    attachment.setParameterId ("nope");
    processor.parameter (gainId).setValueNotifyingHost (0.9f);
    processor.host.clear();

    korv::resetToDefault (attachment);
    korv::writeUserValue (processor.tree.getParameter (attachment.parameterId), 0.1f);

    EXPECT_FLOAT_EQ (processor.parameter (gainId).getValue(), 0.9f);
    EXPECT_TRUE (listener.values.empty());
}
} // namespace
