// How large the page draws the enhanced picture: at the canvas's size in
// device pixels, within a budget of pixels that shrinks when the module's
// memory runs out, so that a large screen gets a smaller picture scaled up
// rather than none.
#pragma once

#include <optional>
#include <utility>

// The size at most MostPixels of Width x Height, keeping its shape (both
// sides at least 1).
std::pair<int, int> WithinPixels(int Width, int Height, long long MostPixels);

// The budget after a picture of Pixels did not fit: a quarter of it (half
// each side), or nothing when that falls below Least.
std::optional<long long> SmallerBudget(long long Pixels, long long Least);
