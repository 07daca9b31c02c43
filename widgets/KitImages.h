#pragma once

#include "DravikData.h"

// The kit's two embedded images under the names the dialogs and the about page use.
namespace DravikData
{
inline const char* const& temp9 = CloseGlyph_png; // the dialogs' close glyph, 42 x 42
inline const int& temp9Size = CloseGlyph_pngSize;
inline const char* const& temp_binary_data_4 = KorvaneLogo_png; // the maker's logo, 807 x 540
inline const int& temp_binary_data_4Size = KorvaneLogo_pngSize;
} // namespace DravikData
