#pragma once

namespace korv::platform
{
// Scale factor of the main display (2.0 on a high-resolution screen).
// 1.0 when the machine has no display at all, and when asked on any thread but the message thread.
double mainDisplayScale();
} // namespace korv::platform
