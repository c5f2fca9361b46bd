// The colours of the enhanced picture's shades: each shade's palette entry
// blended toward the next one in its ramp by the shade's fraction.
#pragma once

#include <vector>

#include "platform/DefaultPalette.h"

// How two neighbouring entries are blended: in the palette's values as they
// are, or in linear light (the values decoded from sRGB, as a screen shows
// them, blended, and coded again), where a blend halfway between a dark
// and a light entry is as bright as the two side by side, not darker.
enum class ShadeBlend { PaletteValues, LinearLight };

// The blend the enhanced picture is drawn with.
constexpr ShadeBlend PictureShadeBlend = ShadeBlend::PaletteValues;

// 0xFFRRGGBB for each of the 65536 shades; Palette in 6-bit components.
std::vector<U32> ShadeColours(const PaletteTable& Palette, ShadeBlend Blend);
