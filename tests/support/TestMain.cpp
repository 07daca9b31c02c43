#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

namespace
{
// A test executable is not a JUCE application, so JUCE leaves Xlib's default handler in place,
// which ends the process on the first harmless error (seen: BadAtom while a window opens).
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    XSetErrorHandler (ignoreXError);

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
