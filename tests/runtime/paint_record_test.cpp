/*
 * Checks how the area to repaint is found. A paint record is an ordered list of commands, each
 * with its content and the rectangle it covers; changed_area compares two records and gives one
 * rectangle around what differs. PaintRecorder makes such records from a tree of elements and can
 * take the previous record to save measuring texts again.
 */
#include <gtest/gtest.h>

#include "runtime/element.hpp"
#include "runtime/paint_record.hpp"
#include "runtime/text_field.hpp"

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
    // One changes its place, the other only its content: the same rectangle must still count as
    // changed.
    const rt::PaintCommand a_moved = cmd("a2", {12, 10, 20, 20}), c_changed = cmd("c2", {300, 50, 10, 10});
    // The wanted area bounds both the old and the new place. For "one moved", x runs from 10 to
    // 32, so it is 22 wide; for "two apart", from 10 to 310 and y from 10 to 60, so 300 by 50.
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

TEST(PaintRecorder, ReusedRecordsMeasureOnlyChangedTextsAndStillFindWhatChanged) {
    int measured = 0;
    // Each character is 10 wide: a longer text covers more.
    rt::PaintRecorder recorder([&](const std::string& text, const rt::TextStyle&, const rt::Rect& box, const rt::Matrix& m) {
        ++measured;
        return m.bounds({box.x, box.y, 10.0 * static_cast<double>(text.size()), box.h});
    });
    auto root = rt::make<rt::Element>("root");
    auto a = rt::make<rt::TextField>("a", 200, 20), b = rt::make<rt::TextField>("b", 200, 20);
    a->text = "one";
    b->text = "two";
    b->y = 100;
    root->addChild(a);
    root->addChild(b);
    rt::PaintRecord last, next;
    recorder.record(*root, last);
    EXPECT_EQ(measured, 2);

    recorder.record(*root, next, &last);
    EXPECT_EQ(measured, 2) << "unchanged texts are not measured again";
    EXPECT_TRUE(rt::changed_area(last, next).empty());
    // The new record becomes the one to compare with, and the older one is handed in to be filled
    // again, old commands and all.
    std::swap(last, next);

    b->text = "twenty";
    recorder.record(*root, next, &last);
    EXPECT_EQ(measured, 3);
    // "two" covered 30 and "twenty" covers 60, so the wider one sets the area.
    EXPECT_TRUE(same(rt::changed_area(last, next), {0, 100, 60, 20}));
    std::swap(last, next);

    // b now comes first in the record, where the last one had a, so its text is measured anew. Its
    // command comes out the same, which leaves only the 30 by 20 of "one" as changed.
    root->removeChild(a.get());
    const std::size_t before = last.size();
    recorder.record(*root, next, &last);
    EXPECT_LT(next.size(), before) << "a reused record holds only this paint's calls";
    EXPECT_TRUE(same(rt::changed_area(last, next), {0, 0, 30, 20})) << "where the removed text was";
    EXPECT_EQ(measured, 4) << "a text now in another place is measured again";
}

}  // namespace
