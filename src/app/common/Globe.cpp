#include "common/Globe.hpp"

namespace {
std::unique_ptr<Globe>& instance() {
    static std::unique_ptr<Globe> g;
    return g;
}
}  // namespace

Globe& Globe::self() {
    auto& g = instance();
    if (!g) g.reset(new Globe());
    return *g;
}

void Globe::renewForTests() {
    instance().reset();
}  // the next use makes a fresh one
