#pragma once

namespace korv::platform
{
// Scale factor of the main display (2.0 on a high-resolution screen).
// 1.0 when the machine has no display at all.
double mainDisplayScale();
} // namespace korv::platform
