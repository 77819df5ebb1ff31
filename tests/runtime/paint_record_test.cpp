#include <gtest/gtest.h>

#include "runtime/paint_record.hpp"

namespace {

rt::PaintCommand cmd(const char* what, rt::Rect where) {
    return {what, where};
}

bool same(const rt::Rect& a, const rt::Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(ChangedArea, CoversWhatDiffersAndNothingElse) {
    const rt::PaintCommand bg = cmd("bg", {0, 0, 800, 480}), a = cmd("a", {10, 10, 20, 20}),
                           b = cmd("b", {100, 100, 20, 20}), c = cmd("c", {300, 50, 10, 10});
    const rt::PaintCommand a_moved = cmd("a2", {12, 10, 20, 20}), c_changed = cmd("c2", {300, 50, 10, 10});
    struct Case {
        const char* what;
        rt::PaintRecord before, now;
        rt::Rect want;
    } cases[] = {
        {"same", {bg, a, b, c}, {bg, a, b, c}, {}},
        {"one moved", {bg, a, b, c}, {bg, a_moved, b, c}, {10, 10, 22, 20}},
        {"two apart, the one between untouched", {bg, a, b, c}, {bg, a_moved, b, c_changed}, {10, 10, 300, 50}},
        {"one added on top", {bg, a, b}, {bg, a, b, c}, {300, 50, 10, 10}},
        {"one removed", {bg, a, b, c}, {bg, a, c}, {100, 100, 20, 20}},
        {"restacked", {bg, a, b}, {bg, b, a}, {10, 10, 110, 110}},
        {"from nothing", {}, {a}, {10, 10, 20, 20}},
    };
    for (const auto& k : cases) {
        rt::Rect got = rt::changed_area(k.before, k.now);
        EXPECT_TRUE(same(got, k.want)) << k.what << ": " << got.x << "," << got.y << " " << got.w << "x" << got.h;
    }
}

}  // namespace
