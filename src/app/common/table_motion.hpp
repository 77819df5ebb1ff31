#pragma once
// Motion the card tables share: a card dealt in a short flight, a card turned over, a glow
// around a winning card or hand, and a burst of stars over a won round. Each is a few tweens
// on elements of the table, so it ends with the table that shows it.

#include <cstdint>
#include <vector>

#include "runtime/element.hpp"

namespace table_motion {

inline constexpr double kFlightSeconds = 0.28;
inline constexpr double kTurnSeconds = 0.12;  ///< each half of a turn
inline constexpr double kBurstSeconds = 0.9;

/// Moves `card` (already in its holder at its place) from the stage point `from` to where it
/// lies, growing from a smaller size, starting after `delay` seconds; it is hidden until then.
void fly_in(rt::Element& card, rt::Point from, double delay);

/// Turns a face-down card over: `face` (already in place) shows as `back`, laid over it for
/// the first half, narrows to nothing.
void turn_over(rt::Element& face, rt::Element::Ptr back, double delay);

/// A pulsing gold frame around `target`, just below it among its siblings; named
/// "win_glow". Gives the frame (null when `target` has no parent or no size).
rt::Element* glow(rt::Element& target, double pad = 5);

/// Removes every glow among the children of `parent`.
void clear_glows(rt::Element& parent);

/// Stars flying out from the stage point `at` over `layer` and fading; gone after
/// kBurstSeconds.
void burst(rt::Element& layer, rt::Point at);

/// A won solitaire round's cascade: a copy of each of `cards` (foundation cards, the top
/// ones first) leaves its place one after another, falls bouncing to the foot of the stage
/// as it drifts aside, and slips out under the stage's lower edge; the card itself is hidden
/// as its copy sets off. The copies go into `layer` just below `below` (the won panel) when
/// that is one of its children, and take no taps.
void cascade(rt::Element& layer, const std::vector<rt::Element*>& cards, const rt::Element* below);

inline constexpr double kCascadeStagger = 0.05;
inline constexpr double kCascadeFall = 1.2;
inline constexpr double kCascadeSlip = 0.25;

/// Hands out start times so that cards dealt one after another fly one after another: gives
/// the delay, from now, of the next flight, kept on `owner` (the table).
double next_deal_delay(rt::Element& owner, double stagger);

/// Seconds from now until the last flight or turn handed out on `owner` has ended (0 when
/// none runs): a result's highlight waits for the cards it shows.
double deal_settles_in(rt::Element& owner);

}  // namespace table_motion
