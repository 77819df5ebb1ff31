#pragma once
// Round ids: `prefix`, 13 hex digits of a per-process increasing count of microseconds, then 12
// random hex digits. New ids sort after every older one, so the rounds' key index takes each at
// its right edge (a random id would land on a random leaf: at ten million rounds, a page read
// and written for every bet); the random part keeps ids of several servers sharing one
// database apart.
#include <string>

namespace web {
std::string new_round_id(const std::string& prefix);
}  // namespace web
