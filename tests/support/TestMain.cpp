#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <atomic>
#include <iostream>

namespace
{
// A test executable is not a JUCE application, so JUCE leaves Xlib's default handler in place,
// which ends the process on the first harmless error (seen: BadAtom while a window opens).
int ignoreXError (Display*, XErrorEvent*) { return 0; }

// Where a build compiles JUCE's assertions in and logs them (Debug and the sanitizer build), a
// failed one fails the test that is running, whichever thread trips it; one outside every test
// fails the run. Everything else is printed as JUCE prints it without a logger.
class AssertionsFailTests final : public juce::Logger
{
public:
    AssertionsFailTests() { juce::Logger::setCurrentLogger (this); }
    ~AssertionsFailTests() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure") && dravik::test::isAllowedJuceAssertion (message))
            return;

        if (message.startsWith ("JUCE Assertion failure")
            && ::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
        {
            ADD_FAILURE() << message;
            return;
        }
        if (message.startsWith ("JUCE Assertion failure"))
            ++outsideTests;
        std::cerr << message << std::endl;
    }

    std::atomic<int> outsideTests { 0 };
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    XSetErrorHandler (ignoreXError);

    AssertionsFailTests assertions;
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    if (assertions.outsideTests > 0)
    {
        std::cerr << assertions.outsideTests << " JUCE assertion(s) failed outside the tests\n";
        result = 1;
    }
    return result;
}
