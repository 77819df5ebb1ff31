#pragma once
// What build this is: `git describe` of the source tree when it was built.

namespace orvanta {

/// e.g. "v1.2-14-g2dd2eba", "2dd2eba-dirty", or "unknown" when built outside git.
const char* version();

}  // namespace orvanta
