#pragma once

// SIGINT, SIGTERM and SIGHUP while the program writes files. The handler only records the signal;
// the program stops at its next safe point (a rendered block, a written chunk, the moment before
// files are put in place), so that its temporary files go and nothing is left half replaced.

#include <string>

namespace korv::offline
{
// From now on the three signals are recorded instead of ending the program. One that the
// program was started ignoring (nohup, a background job) stays ignored.
void catchInterruptions();

// The first signal recorded; 0 when none was.
int interruption() noexcept;

// "SIGINT", "SIGTERM" or "SIGHUP".
std::string signalName (int signal);
} // namespace korv::offline
