#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "runtime/sdl/sdl_painter.hpp"
#include "runtime/shape.hpp"
#include "runtime/text_field.hpp"

namespace {

/// A software renderer on a surface of its own, drawing `stage` with one long-lived painter.
struct Canvas {
    explicit Canvas(int w = 200, int h = 120) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        painter = std::make_unique<rt::SdlPainter>(renderer, 1.0, 1.0);
    }
    ~Canvas() {
        painter.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    bool paint(const rt::Stage& stage) {
        bool drawn = painter->paintStage(stage);
        SDL_RenderPresent(renderer);
        return drawn;
    }
    std::uint32_t at(int x, int y) const {
        return static_cast<const std::uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
    }
    bool samePixels(const Canvas& o) const {
        return std::memcmp(surface->pixels, o.surface->pixels, static_cast<std::size_t>(surface->pitch * surface->h)) ==
               0;
    }
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    std::unique_ptr<rt::SdlPainter> painter;
};

/// Card-like shapes at fractional places and scales: a stroked rounded plate, an ellipse and
/// a polygon, so every drawing path of a shape is on the stage.
std::shared_ptr<rt::Shape> add_shapes(rt::Stage& stage) {
    auto plate = rt::make<rt::Shape>("plate");
    rt::ShapePart p;
    p.box = {-35, -49, 70, 98};
    p.radius = 7;
    p.fill = {252, 251, 246, 255};
    p.stroke = {60, 60, 66, 255};
    p.strokeWidth = 1.2;
    plate->parts.push_back(p);
    plate->x = 47.3;
    plate->y = 58.6;
    plate->scaleX = plate->scaleY = 0.91;
    stage.addChild(plate);
    auto blob = rt::make<rt::Shape>("blob");
    rt::ShapePart e;
    e.kind = rt::ShapePart::Kind::Ellipse;
    e.box = {0, 0, 50.5, 30.25};
    e.fill = {40, 90, 180, 255};
    blob->parts.push_back(e);
    rt::ShapePart d;
    d.kind = rt::ShapePart::Kind::Polygon;
    d.points = {{25, 2}, {40, 15}, {25, 28}, {10, 15}};
    d.fill = {244, 210, 122, 255};
    blob->parts.push_back(d);
    blob->x = 110.45;
    blob->y = 20.7;
    stage.addChild(blob);
    return plate;
}

TEST(Painter, PicturesOfShapesGiveTheSamePixelsAsDrawingThem) {
    rt::Stage stage(nullptr, 200, 120);
    auto plate = add_shapes(stage);
    Canvas kept, fresh;
    for (int i = 0; i < 3; ++i) kept.paint(stage);  // from the second paint on, shapes come from pictures
    fresh.paint(stage);
    EXPECT_TRUE(kept.samePixels(fresh));

    // A changed shape is drawn anew, not taken from its old picture.
    plate->parts[0].fill = {200, 32, 44, 255};
    kept.paint(stage);
    Canvas changed;
    changed.paint(stage);
    EXPECT_TRUE(kept.samePixels(changed));
    EXPECT_FALSE(kept.samePixels(fresh));
}

TEST(Painter, AnUnchangedStageIsNotPaintedAgain) {
    rt::Stage stage(nullptr, 200, 120);
    add_shapes(stage);
    Canvas c;
    EXPECT_TRUE(c.paint(stage));
    EXPECT_FALSE(c.paint(stage));
    stage.children().front()->y += 1;
    EXPECT_TRUE(c.paint(stage));
    EXPECT_FALSE(c.paint(stage));
}

TEST(Painter, RedrawingOnlyTheChangedAreaGivesTheSamePixelsAsDrawingEverything) {
    struct Case {
        const char* what;
        std::function<void(rt::Stage&, rt::Shape& plate, rt::TextField& label)> change;
    } cases[] = {
        {"moved", [](rt::Stage&, rt::Shape& p, rt::TextField&) { p.x += 13.4; }},
        {"hidden", [](rt::Stage&, rt::Shape& p, rt::TextField&) { p.visible = false; }},
        {"recoloured", [](rt::Stage&, rt::Shape& p, rt::TextField&) { p.parts[0].stroke = {0, 200, 0, 255}; }},
        {"faded", [](rt::Stage&, rt::Shape& p, rt::TextField&) { p.alpha = 0.5; }},
        {"turned", [](rt::Stage&, rt::Shape& p, rt::TextField&) { p.rotation = 30; }},
        {"text", [](rt::Stage&, rt::Shape&, rt::TextField& t) { t.text = "4250 coins"; }},
        {"restacked", [](rt::Stage& s, rt::Shape& p, rt::TextField&) { s.bringToFront(&p); }},
        {"removed", [](rt::Stage& s, rt::Shape& p, rt::TextField&) { s.removeChild(&p); }},
        {"masked", [](rt::Stage& s, rt::Shape& p, rt::TextField& t) { s.mask = &t; (void)p; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rt::Stage stage(nullptr, 200, 120);
        auto plate = add_shapes(stage);
        auto label = rt::make<rt::TextField>("coins", 90, 20);
        label->text = "4200 coins";
        label->x = 60.5;
        label->y = 80.25;
        stage.addChild(label);
        Canvas kept;
        for (int i = 0; i < 3; ++i) kept.paint(stage);
        c.change(stage, *plate, *label);
        EXPECT_TRUE(kept.paint(stage));
        Canvas fresh;
        fresh.paint(stage);
        EXPECT_TRUE(kept.samePixels(fresh));
    }
}

/// Fills `pts` as a fan of triangles from its first point, the plainest way to draw it.
void fan(SDL_Renderer* r, const std::vector<rt::Point>& pts, rt::Color c) {
    std::vector<SDL_Vertex> v;
    SDL_Color col{c.r, c.g, c.b, c.a};
    for (std::size_t i = 1; i + 1 < pts.size(); ++i)
        for (const rt::Point& p : {pts[0], pts[i], pts[i + 1]})
            v.push_back({{static_cast<float>(p.x), static_cast<float>(p.y)}, col, {0, 0}});
    SDL_SetRenderDrawBlendMode(r, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

std::vector<rt::Point> placed(const rt::ShapePart& part, double grow, const rt::Matrix& m) {
    auto pts = rt::outline(part, grow);
    for (auto& q : pts) q = m.apply(q);
    return pts;
}

/// Whether `p` lies within a pixel and a half of an edge of any of `outlines`.
bool near_edge(rt::Point p, const std::vector<std::vector<rt::Point>>& outlines) {
    for (const auto& pts : outlines)
        for (std::size_t i = 0; i < pts.size(); ++i) {
            rt::Point a = pts[i], b = pts[(i + 1) % pts.size()];
            double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
            if (std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) <= 1.5) return true;
        }
    return false;
}

TEST(Painter, TurnedShapesCoverThePixelsThatFansOfTrianglesWould) {
    struct Case {
        rt::ShapePart::Kind kind;
        double rotation, x, y, scale, alpha;
    } cases[] = {
        {rt::ShapePart::Kind::Rect, 15, 60.3, 50.7, 1, 1},       {rt::ShapePart::Kind::Rect, 7.5, 41.1, 44.25, 0.8, 1},
        {rt::ShapePart::Kind::Rect, 45, 99.5, 60.5, 1.3, 1},     {rt::ShapePart::Kind::Rect, 192.3, 120.8, 61.1, 1, 1},
        {rt::ShapePart::Kind::Rect, -33, 70.45, 58.2, 1, 0.6},   {rt::ShapePart::Kind::Ellipse, 20, 80.2, 40.6, 1, 1},
        {rt::ShapePart::Kind::Ellipse, 71, 90.7, 55.5, 1.1, 0.5}, {rt::ShapePart::Kind::Rect, 90.5, 100.2, 59.9, 0.9, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " alpha " << c.alpha);
        rt::Stage stage(nullptr, 200, 120);
        auto s = rt::make<rt::Shape>();
        rt::ShapePart part;
        part.kind = c.kind;
        part.box = {-24, -33, 48, 66};
        part.radius = 5;
        part.fill = {250, 250, 245, c.kind == rt::ShapePart::Kind::Ellipse ? std::uint8_t{140} : std::uint8_t{255}};
        part.stroke = {30, 30, 30, 255};
        part.strokeWidth = 1.5;
        s->parts.push_back(part);
        s->x = c.x;
        s->y = c.y;
        s->scaleX = s->scaleY = c.scale;
        s->rotation = c.rotation;
        s->alpha = c.alpha;
        stage.addChild(s);
        Canvas drawn, expected;
        drawn.paint(stage);

        SDL_Renderer* r = expected.renderer;
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        const rt::Matrix m = s->localMatrix();
        auto faded = [&](rt::Color k) {
            k.a = static_cast<std::uint8_t>(std::lround(k.a * c.alpha));
            return k;
        };
        auto outer = placed(part, part.strokeWidth, m), inner = placed(part, 0, m);
        if (c.kind == rt::ShapePart::Kind::Rect || part.fill.a < 255) {
            for (std::size_t i = 0; i < outer.size(); ++i) {  // the stroke: a ring of quads
                std::size_t j = (i + 1) % outer.size();
                fan(r, {outer[i], outer[j], inner[j], inner[i]}, faded(part.stroke));
            }
        } else {
            fan(r, outer, faded(part.stroke));
        }
        fan(r, inner, faded(part.fill));
        SDL_RenderPresent(r);
        // The rasteriser cuts vertices to whole pixels, so the cut into triangles may move an
        // edge pixel between stroke and fill; nothing away from the outlines may differ.
        int far = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x)
                if (drawn.at(x, y) != expected.at(x, y) && !near_edge({x + 0.5, y + 0.5}, {outer, inner})) ++far;
        EXPECT_EQ(far, 0);
    }
}

TEST(Painter, RoundedRectanglesAtFractionalPlacesHaveNoSeams) {
    rt::Stage stage(nullptr, 200, 120);
    const rt::Color fill{252, 251, 246, 255};
    for (double x : {10.0, 10.25, 10.5, 10.75, 11.37}) {
        SCOPED_TRACE(x);
        while (stage.numChildren()) stage.removeChild(stage.children().back().get());
        auto s = rt::make<rt::Shape>();
        s->rect({0, 0, 63.7, 80}, fill, 6.3);
        s->x = x;
        s->y = 10;
        stage.addChild(s);
        Canvas c;
        c.paint(stage);
        // A row through the middle is the fill colour from the left edge to the right one.
        for (int px = static_cast<int>(x) + 1; px < static_cast<int>(x + 63.7) - 1; ++px)
            ASSERT_EQ(c.at(px, 50), 0xFFFCFBF6u) << "column " << px;
    }
}

}  // namespace

namespace {
/// A white card-like plate drawn as a kept picture (as a card is), on the black stage.
struct Plate : rt::Element {
    Plate() : rt::Element("plate") {}
    rt::Rect contentBounds() const override { return {-35, -49, 70, 98}; }
    void paint(rt::Painter& p, const rt::Matrix& m, double, const rt::Tint&) const override {
        p.drawCached("plate", contentBounds(), m, [&] { p.fillRoundedRect(contentBounds(), 5, m, {255, 255, 255, 255}); });
    }
};

/// How many pixels are neither the stage's black nor the plate's white: its edges' shades.
int shaded_pixels(double rotation) {
    rt::Stage stage(nullptr, 200, 120);
    stage.backdrop = {0, 0, 0, 255};
    auto plate = std::make_shared<Plate>();
    plate->x = 100.3;
    plate->y = 60.6;
    plate->rotation = rotation;
    stage.addChild(plate);
    Canvas c;
    c.paint(stage);
    int shaded = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            std::uint32_t g = c.at(x, y) & 0xff;
            if (g != 0 && g != 255) ++shaded;
        }
    return shaded;
}
}  // namespace

TEST(Painter, ATurnedCardsEdgesFadeAndAnUprightOnesStayOnWholePixels) {
    // Turned 12 degrees (a card in flight), its long edges are about 200 pixels: most of the
    // pixels along them are shades between the card and the cloth, not steps.
    EXPECT_GT(shaded_pixels(12), 200);
    EXPECT_GT(shaded_pixels(-30), 200);
    // Upright, it is kept as a picture with whole-pixel edges, as drawing it gives.
    EXPECT_LT(shaded_pixels(0), 40);
}
