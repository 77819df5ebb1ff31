#pragma once
// How long the table keeps a player waiting, in one place: the screen animates by these
// figures, and the web host derives from them the shortest time an honest round can take.

#include <cstdint>

namespace solitaire::pace {

/// The deal's flight of cards, in display frames at the app's frame rate.
inline constexpr int kDealFrames = 60;
inline constexpr int kFramesPerSecond = 30;
/// A stock tap (draw or recycle) locks the table while its cards slide.
inline constexpr int kStockLockMs = 500;
/// From the last foundation filled by hand to the won panel.
inline constexpr int kWonWaitMs = 1000;
/// From an accepted auto-complete to the won panel.
inline constexpr int kAutoCompleteWaitMs = 4000;

/// The shortest time, in whole seconds, in which a round with `stockTaps` stock taps can be
/// played to its won panel: no player is faster than the table lets them be.
constexpr std::int64_t shortest_seconds(int stockTaps, bool autoCompleted) {
    std::int64_t ms = std::int64_t{kDealFrames} * 1000 / kFramesPerSecond;
    ms += std::int64_t{stockTaps} * kStockLockMs;
    ms += autoCompleted ? kAutoCompleteWaitMs : kWonWaitMs;
    return ms / 1000;
}

}  // namespace solitaire::pace
