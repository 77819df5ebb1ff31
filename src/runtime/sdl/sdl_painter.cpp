#include "runtime/sdl/sdl_painter.hpp"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <optional>

#include "runtime/log.hpp"

namespace rt {

namespace {
constexpr std::size_t kTextCacheLimit = 1024;
/// Paints after which an unused cached picture is dropped.
constexpr std::uint64_t kCacheKeepPaints = 90;
/// The size in output pixels from which a turned shape's edges fade.
constexpr double kSmoothFrom = 16;

bool ttf_ready() {
    static bool ok = TTF_Init() == 0;
    return ok;
}

SDL_Color sdl(Color c) {
    return {c.r, c.g, c.b, c.a};
}

Color modulate(double alpha, const Tint& tint) {
    Color white{255, 255, 255, 255};
    Color c = tint.amount > 0 ? white.mixed(tint.color, tint.amount) : white;
    c.a = static_cast<std::uint8_t>(std::lround(255 * std::clamp(alpha, 0.0, 1.0)));
    return c;
}
}  // namespace

std::filesystem::path font_file(bool bold) {
    const char* dirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/", "/usr/local/share/fonts/"};
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    for (const char* d : dirs) {
        std::filesystem::path p = std::filesystem::path(d) / name;
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}

SdlPainter::SdlPainter(SDL_Renderer* renderer, double sx, double sy)
    : renderer_(renderer),
      sx_(sx),
      sy_(sy),
      recorder_([this](const std::string& t, const TextStyle& s, const Rect& b, const Matrix& m) {
          return textArea(t, s, b, m);
      }) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlPainter::~SdlPainter() {
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    for (auto& [k, t] : texts_) SDL_DestroyTexture(t.tex);
    for (auto& [k, t] : images_)
        if (t) SDL_DestroyTexture(t);
    for (auto& [k, c] : cached_) SDL_DestroyTexture(c.tex);
}

bool SdlPainter::paintStage(const Stage& stage) {
    // After a change of scale the texts are measured again.
    recorder_.record(stage, next_, everything_ ? nullptr : &last_);
    PaintRecord& now = next_;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_Rect out{0, 0, ow, oh};
    if (everything_) {
        damage_ = out;
    } else {
        Rect area = changed_area(last_, now);
        if (area.empty()) {
            std::swap(last_, next_);
            return false;
        }
        // Rounded out, with a pixel to spare for edges that fall between pixels.
        int x0 = static_cast<int>(std::floor(area.x * sx_ + ox_)) - 1;
        int y0 = static_cast<int>(std::floor(area.y * sy_ + oy_)) - 1;
        int x1 = static_cast<int>(std::ceil((area.x + area.w) * sx_ + ox_)) + 1;
        int y1 = static_cast<int>(std::ceil((area.y + area.h) * sy_ + oy_)) + 1;
        SDL_Rect px{x0, y0, x1 - x0, y1 - y0};
        if (!SDL_IntersectRect(&px, &out, &damage_)) {
            std::swap(last_, next_);
            return false;
        }
    }
    std::swap(last_, next_);
    everything_ = false;
    ++paints_;
    SDL_Texture* outside_paint = SDL_GetRenderTarget(renderer_);
    if (target_) SDL_SetRenderTarget(renderer_, target_);
    applyClip();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, stage.backdrop.r, stage.backdrop.g, stage.backdrop.b, 255);
    SDL_RenderFillRect(renderer_, &damage_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // What lies beyond the stage's edges stays hidden in the bars around a stage kept in shape.
    PixelRect on = stage_pixels(stage, {sx_, sy_, ox_, oy_});
    SDL_Rect stage_px{on.x, on.y, on.w, on.h};
    if (SDL_IntersectRect(&damage_, &stage_px, &damage_)) {
        applyClip();
        stage.paintTree(*this, Matrix{}, 1.0, Tint{});
    }
    damage_ = {0, 0, 0, 0};
    applyClip();
    if (target_) SDL_SetRenderTarget(renderer_, outside_paint);
    trimCache();
    return true;
}

bool SdlPainter::outside(const SDL_Rect& px) const {
    return !SDL_HasIntersection(&px, &damage_);
}

bool SdlPainter::outsideStage(const Rect& r) const {
    SDL_Rect px{static_cast<int>(std::floor(r.x * sx_ + ox_)) - 1, static_cast<int>(std::floor(r.y * sy_ + oy_)) - 1,
                static_cast<int>(std::ceil(r.w * sx_)) + 3, static_cast<int>(std::ceil(r.h * sy_)) + 3};
    return outside(px);
}

void SdlPainter::trimCache() {
    if (paints_ % 30) return;
    std::erase_if(seen_, [this](const auto& e) { return e.second + 2 < paints_; });
    std::erase_if(cached_, [this](const auto& e) {
        if (e.second.used + kCacheKeepPaints >= paints_) return false;
        SDL_DestroyTexture(e.second.tex);
        return true;
    });
}

TTF_Font* SdlPainter::font(int px, bool bold) {
    px = std::clamp(px, 4, 400);
    auto key = std::make_pair(px, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (ttf_ready()) {
        auto file = font_file(bold);
        if (!file.empty()) f = TTF_OpenFont(file.c_str(), px);
        if (!f) {
            static bool warned = false;
            if (!warned) log::error("no font for text (install fonts-dejavu-core)");
            warned = true;
        }
    }
    fonts_[key] = f;
    return f;
}

namespace {
/// Cuts the convex chain `first`..`last` (the polygon's edge `last`-`first` closes it) into
/// triangles by halving: the software rasteriser walks every pixel of a triangle's bounding
/// box, and a fan's long slivers each cover nearly the whole polygon's box.
void halve(std::vector<int>& idx, int first, int last) {
    if (last - first < 2) return;
    int mid = first + (last - first) / 2;
    idx.insert(idx.end(), {first, mid, last});
    halve(idx, first, mid);
    halve(idx, mid, last);
}
}  // namespace

namespace {
SDL_FPoint operator+(SDL_FPoint a, SDL_FPoint b) {
    return {a.x + b.x, a.y + b.y};
}
SDL_FPoint operator-(SDL_FPoint a, SDL_FPoint b) {
    return {a.x - b.x, a.y - b.y};
}

/// For each point of a convex outline (output pixels), the way out of it, half a pixel off
/// each edge (mitred, but never more than a pixel, so sharp corners do not spike).
std::vector<SDL_FPoint> half_pixel_out(const std::vector<SDL_FPoint>& p) {
    const std::size_t n = p.size();
    double area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const SDL_FPoint& a = p[i];
        const SDL_FPoint& b = p[(i + 1) % n];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    const float side = area >= 0 ? 1.0f : -1.0f;
    // Each edge's outward unit normal (a zero-length edge borrows its neighbour's).
    std::vector<SDL_FPoint> normal(n, SDL_FPoint{0, 0});
    for (std::size_t i = 0; i < n; ++i) {
        SDL_FPoint d = p[(i + 1) % n] - p[i];
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len > 1e-4f) normal[i] = {side * d.y / len, -side * d.x / len};
    }
    for (std::size_t i = 0; i < n; ++i)
        if (normal[i].x == 0 && normal[i].y == 0) normal[i] = normal[(i + n - 1) % n];
    std::vector<SDL_FPoint> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        SDL_FPoint a = normal[(i + n - 1) % n], b = normal[i];
        SDL_FPoint m{a.x + b.x, a.y + b.y};
        float dot = m.x * b.x + m.y * b.y;  // = 1 + cos of the turn
        if (dot < 0.5f) dot = 0.5f;
        out[i] = {0.5f * m.x / dot, 0.5f * m.y / dot};
    }
    return out;
}
}  // namespace

void SdlPainter::fringe(const std::vector<SDL_FPoint>& px, const std::vector<SDL_FPoint>& out, bool closed, Color c) {
    const int n = static_cast<int>(px.size());
    if (n < 2) return;
    SDL_Color solid = sdl(c), clear = solid;
    clear.a = 0;
    vertices_.clear();
    indices_.clear();
    for (int i = 0; i < n; ++i) {
        vertices_.push_back(SDL_Vertex{px[i] - out[i], solid, {0, 0}});
        vertices_.push_back(SDL_Vertex{px[i] + out[i], clear, {0, 0}});
    }
    for (int i = 0; i + (closed ? 0 : 1) < n; ++i) {
        int j = (i + 1) % n;
        indices_.insert(indices_.end(), {2 * i, 2 * j, 2 * j + 1, 2 * j + 1, 2 * i + 1, 2 * i});
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
}

void SdlPainter::fillPolygon(const std::vector<Point>& pts, Color c) {
    if (pts.size() < 3 || c.a == 0 || outsideStage(bounds_of(pts.data(), pts.size()))) return;
    const int n = static_cast<int>(pts.size());
    // The edge is a pixel-wide fade: the solid part lies half a pixel inside the outline.
    std::vector<SDL_FPoint> px(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        px[i] = {static_cast<float>(pts[i].x * sx_ + ox_), static_cast<float>(pts[i].y * sy_ + oy_)};
    // Small shapes (a flying star, a pip) show no steps worth the fade's cost.
    Rect box = bounds_of(pts.data(), pts.size());
    const bool smooth = smooth_ && std::max(box.w * sx_, box.h * sy_) >= kSmoothFrom;
    const std::vector<SDL_FPoint> out = smooth ? half_pixel_out(px) : std::vector<SDL_FPoint>(px.size(), SDL_FPoint{0, 0});
    vertices_.clear();
    SDL_Color col = sdl(c);
    for (std::size_t i = 0; i < px.size(); ++i) vertices_.push_back(SDL_Vertex{px[i] - out[i], col, {0, 0}});
    indices_.clear();
    if (c.a < 255) {
        // The rasteriser cuts vertices to whole pixels, so triangles may overlap by a pixel
        // here and there; blended, such a pixel shows, and a fan keeps them where they were.
        for (int i = 1; i + 1 < n; ++i) indices_.insert(indices_.end(), {0, i, i + 1});
    } else {
        // A big middle triangle first, then the caps left on each of its sides.
        const int a = n / 3, b = 2 * n / 3;
        indices_.insert(indices_.end(), {0, a, b});
        halve(indices_, 0, a);
        halve(indices_, a, b);
        halve(indices_, b, n);  // vertex n is vertex 0 again
        for (int& i : indices_)
            if (i == n) i = 0;
    }
    drawScratch(c);
    if (smooth) fringe(px, out, true, c);
}

void SdlPainter::fillRing(const std::vector<Point>& outer, const std::vector<Point>& inner, Color c) {
    const int n = static_cast<int>(outer.size());
    if (n < 3 || inner.size() != outer.size() || c.a == 0 || outsideStage(bounds_of(outer.data(), outer.size())))
        return;
    if (!smooth_) {
        // One call for the whole ring: each quad cut as a four-point polygon would be.
        vertices_.clear();
        addVertices(outer, c);
        addVertices(inner, c);
        indices_.clear();
        for (int i = 0; i < n; ++i) {
            int j = (i + 1) % n;
            indices_.insert(indices_.end(), {i, j, n + j, n + j, n + i, i});
        }
        drawScratch(c);
        return;
    }
    // The band between the outlines, each of its edges a pixel-wide fade; a band thinner than
    // a pixel is a fade on each side of its middle, as faint as it is thin.
    std::vector<SDL_FPoint> solid_out(n), solid_in(n), edge_out(n), edge_in(n), way(n), back(n);
    float thinnest = 1;
    for (int i = 0; i < n; ++i) {
        SDL_FPoint o{static_cast<float>(outer[i].x * sx_ + ox_), static_cast<float>(outer[i].y * sy_ + oy_)};
        SDL_FPoint q{static_cast<float>(inner[i].x * sx_ + ox_), static_cast<float>(inner[i].y * sy_ + oy_)};
        SDL_FPoint d = o - q;
        float w = std::sqrt(d.x * d.x + d.y * d.y);
        SDL_FPoint u = w > 1e-4f ? SDL_FPoint{d.x / w, d.y / w} : SDL_FPoint{0, 0};
        SDL_FPoint mid{(o.x + q.x) / 2, (o.y + q.y) / 2};
        float half = std::max(w / 2 - 0.5f, 0.0f);
        thinnest = std::min(thinnest, w);
        solid_out[i] = {mid.x + half * u.x, mid.y + half * u.y};
        solid_in[i] = {mid.x - half * u.x, mid.y - half * u.y};
        way[i] = {0.5f * u.x, 0.5f * u.y};
        back[i] = {-0.5f * u.x, -0.5f * u.y};
        edge_out[i] = solid_out[i] + way[i];
        edge_in[i] = solid_in[i] + back[i];
    }
    Color faint = c;
    faint.a = static_cast<std::uint8_t>(std::lround(c.a * std::clamp(thinnest, 0.0f, 1.0f)));
    if (faint.a == 0) return;
    // One call for the whole ring: each quad cut as a four-point polygon would be.
    vertices_.clear();
    SDL_Color col = sdl(faint);
    for (const auto& p : solid_out) vertices_.push_back(SDL_Vertex{p, col, {0, 0}});
    for (const auto& p : solid_in) vertices_.push_back(SDL_Vertex{p, col, {0, 0}});
    indices_.clear();
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        indices_.insert(indices_.end(), {i, j, n + j, n + j, n + i, i});
    }
    drawScratch(faint);
    fringe(edge_out, way, true, faint);
    fringe(edge_in, back, true, faint);
}

void SdlPainter::addVertices(const std::vector<Point>& pts, Color c) {
    SDL_Color col = sdl(c);
    for (const Point& p : pts)
        vertices_.push_back(
            SDL_Vertex{{static_cast<float>(p.x * sx_ + ox_), static_cast<float>(p.y * sy_ + oy_)}, col, {0, 0}});
}

void SdlPainter::drawScratch(Color c) {
    // Opaque colour needs no blending: the software renderer then skips a temporary surface
    // per triangle.
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.empty() ? nullptr : indices_.data(), static_cast<int>(indices_.size()));
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

namespace {
bool upright(const Matrix& m) {
    return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
}
}  // namespace

SdlPainter::PixelBox SdlPainter::pixelBox(const Rect& local, double radius, const Matrix& m) const {
    PixelBox b;
    b.sx = static_cast<float>(m.a * sx_);
    b.sy = static_cast<float>(m.d * sy_);
    b.x0 = static_cast<float>((m.a * local.x + m.tx) * sx_ + ox_);
    b.y0 = static_cast<float>((m.d * local.y + m.ty) * sy_ + oy_);
    b.w = static_cast<float>(local.w) * b.sx;
    b.h = static_cast<float>(local.h) * b.sy;
    // On whole pixels, so that the body's rectangles and the corners' arcs meet without a seam
    // in any renderer (only the arcs' edges fall between pixels, and those fade).
    const float x1 = std::round(b.x0 + b.w), y1 = std::round(b.y0 + b.h);
    b.x0 = std::round(b.x0);
    b.y0 = std::round(b.y0);
    b.w = std::max(x1 - b.x0, 1.0f);
    b.h = std::max(y1 - b.y0, 1.0f);
    b.rx = std::round(std::min(static_cast<float>(radius) * b.sx, b.w / 2));
    b.ry = std::round(std::min(static_cast<float>(radius) * b.sy, b.h / 2));
    return b;
}

void SdlPainter::fillRects(const SDL_FRect* rects, int n, Color c) {
    // Each edge is cut to whole pixels on its own, so rectangles that meet at a fractional
    // position leave no gap (cutting position and width apart lost a column at the seam).
    SDL_Rect px[4];
    n = std::min(n, 4);
    for (int i = 0; i < n; ++i) {
        const SDL_FRect& r = rects[i];
        int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
        px[i] = {x0, y0, std::max(static_cast<int>(r.x + r.w) - x0, 1), std::max(static_cast<int>(r.y + r.h) - y0, 1)};
    }
    // Opaque colour needs no blending, which is much cheaper in the software renderer.
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRects(renderer_, px, n);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlPainter::cornerRings(const PixelBox& b, float in_x, float in_y, float out_x, float out_y, Color c) {
    SDL_Color col = sdl(c);
    std::vector<SDL_Vertex>& v = vertices_;
    v.clear();
    indices_.clear();  // six vertices a quad, in order
    const int steps = 6;
    const float cx[4] = {b.x0 + b.w - b.rx, b.x0 + b.w - b.rx, b.x0 + b.rx, b.x0 + b.rx};
    const float cy[4] = {b.y0 + b.ry, b.y0 + b.h - b.ry, b.y0 + b.h - b.ry, b.y0 + b.ry};
    for (int k = 0; k < 4; ++k) {
        const int from = -90 + 90 * k;
        auto at = [&](int step, float ex, float ey) {
            Point u = quarter_arc(from, step);
            return SDL_Vertex{
                {cx[k] + ex * static_cast<float>(u.x), cy[k] + ey * static_cast<float>(u.y)}, col, {0, 0}};
        };
        for (int i = 0; i < steps; ++i) {
            SDL_Vertex o0 = at(i, out_x, out_y), o1 = at(i + 1, out_x, out_y), i0 = at(i, in_x, in_y),
                       i1 = at(i + 1, in_x, in_y);
            v.insert(v.end(), {o0, o1, i1, o0, i1, i0});
        }
    }
    drawScratch(c);
}

void SdlPainter::fillRoundedRect(const Rect& local, double radius, const Matrix& m, Color c) {
    if (c.a == 0 || local.empty() || outsideStage(m.bounds(local))) return;
    if (!upright(m)) {
        Painter::fillRoundedRect(local, radius, m, c);  // rotated or mirrored: as a polygon
        return;
    }
    // Upright: rectangles for the body, small fans for the corners (far fewer pixels go
    // through the triangle rasteriser).
    PixelBox b = pixelBox(local, radius, m);
    if (b.rx < 0.5f || b.ry < 0.5f) {
        SDL_FRect r{b.x0, b.y0, b.w, b.h};
        fillRects(&r, 1, c);
        return;
    }
    SDL_FRect body[3] = {{b.x0 + b.rx, b.y0, b.w - 2 * b.rx, b.h},
                         {b.x0, b.y0 + b.ry, b.rx, b.h - 2 * b.ry},
                         {b.x0 + b.w - b.rx, b.y0 + b.ry, b.rx, b.h - 2 * b.ry}};
    fillRects(body, 3, c);
    cornerRings(b, 0, 0, b.rx, b.ry, c);
}

void SdlPainter::strokeRoundedRect(const Rect& local, double radius, double width, const Matrix& m, Color c) {
    if (c.a == 0 || local.empty() || width <= 0 ||
        outsideStage(m.bounds({local.x - width, local.y - width, local.w + 2 * width, local.h + 2 * width})))
        return;
    if (!upright(m)) {
        Painter::strokeRoundedRect(local, radius, width, m, c);
        return;
    }
    // Upright: four edge bands as rectangles and the corner arcs as thin quads.
    PixelBox b = pixelBox(local, radius, m);
    const float gx = std::max(std::round(static_cast<float>(width) * b.sx), 1.0f),
                gy = std::max(std::round(static_cast<float>(width) * b.sy), 1.0f);
    SDL_FRect bands[4] = {{b.x0 + b.rx, b.y0 - gy, b.w - 2 * b.rx, gy},
                          {b.x0 + b.rx, b.y0 + b.h, b.w - 2 * b.rx, gy},
                          {b.x0 - gx, b.y0 + b.ry, gx, b.h - 2 * b.ry},
                          {b.x0 + b.w, b.y0 + b.ry, gx, b.h - 2 * b.ry}};
    fillRects(bands, 4, c);
    cornerRings(b, b.rx, b.ry, b.rx + gx, b.ry + gy, c);
}

void SdlPainter::texturedQuad(SDL_Texture* tex, const Point q[4], Color c) {
    if (outsideStage(bounds_of(q, 4))) return;
    SDL_Color col = sdl(c);
    auto vert = [&](const Point& p, float u, float w) {
        return SDL_Vertex{{static_cast<float>(p.x * sx_ + ox_), static_cast<float>(p.y * sy_ + oy_)}, col, {u, w}};
    };
    if (q[0].y == q[1].y && q[0].x == q[3].x && q[1].x > q[0].x && q[3].y > q[0].y) {
        // Upright and not mirrored: a plain copy is much cheaper than textured triangles.
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_FRect dst{static_cast<float>(q[0].x * sx_ + ox_), static_cast<float>(q[0].y * sy_ + oy_),
                      static_cast<float>((q[1].x - q[0].x) * sx_), static_cast<float>((q[3].y - q[0].y) * sy_)};
        SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
        return;
    }
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_Vertex v[4] = {vert(q[0], 0, 0), vert(q[1], 1, 0), vert(q[2], 1, 1), vert(q[3], 0, 1)};
    int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, idx, 6);
}

const SdlPainter::TextTexture* SdlPainter::textTexture(const std::string& text, const TextStyle& style,
                                                       const Rect& box, const Matrix& m, double& k) {
    // Render at the output resolution so that text stays sharp when the stage is stretched.
    k = std::sqrt(std::fabs(m.a * m.d - m.b * m.c)) * std::sqrt(sx_ * sy_);
    if (k <= 0) return nullptr;
    int px = static_cast<int>(std::lround(style.size * k));
    TTF_Font* f = font(px, style.bold);
    if (!f) return nullptr;
    int wrap_px = style.wrap ? std::max(1, static_cast<int>(box.w * k)) : 0;
    std::string key = std::to_string(px) + (style.bold ? "b" : "r") + std::to_string(wrap_px) + "|" +
                      std::to_string(style.color.r) + "," + std::to_string(style.color.g) + "," +
                      std::to_string(style.color.b) + "|" + std::to_string(static_cast<int>(style.align)) + "|" + text;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        if (texts_.size() > kTextCacheLimit) {
            for (auto& [kk, t] : texts_) SDL_DestroyTexture(t.tex);
            texts_.clear();
        }
        SDL_Color col = sdl(style.color);
        col.a = 255;
        SDL_Surface* s = wrap_px ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), col, static_cast<Uint32>(wrap_px))
                                 : TTF_RenderUTF8_Blended(f, text.c_str(), col);
        if (!s) return nullptr;
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
        TextTexture tt{t, s->w, s->h};
        SDL_FreeSurface(s);
        if (!t) return nullptr;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        it = texts_.emplace(key, tt).first;
    }
    return &it->second;
}

void SdlPainter::textQuad(const TextTexture& t, double k, const TextStyle& style, const Rect& box, const Matrix& m,
                          Point q[4]) const {
    double w = t.w / k, h = t.h / k;
    double x = box.x;
    if (style.align == TextAlign::Center)
        x = box.x + (box.w - w) / 2;
    else if (style.align == TextAlign::Right)
        x = box.x + box.w - w;
    double y = style.wrap ? box.y : box.y + (box.h - h) / 2;
    q[0] = m.apply({x, y});
    q[1] = m.apply({x + w, y});
    q[2] = m.apply({x + w, y + h});
    q[3] = m.apply({x, y + h});
}

Rect SdlPainter::textArea(const std::string& text, const TextStyle& style, const Rect& box, const Matrix& m) {
    double k = 0;
    const TextTexture* t = textTexture(text, style, box, m, k);
    if (!t) return {};
    Point q[4];
    textQuad(*t, k, style, box, m, q);
    return bounds_of(q, 4);
}

void SdlPainter::drawText(const std::string& text, const TextStyle& style, const Rect& box, const Matrix& m,
                          double alpha, const Tint& tint) {
    double k = 0;
    const TextTexture* t = textTexture(text, style, box, m, k);
    if (!t) return;
    Point q[4];
    textQuad(*t, k, style, box, m, q);
    texturedQuad(t->tex, q, modulate(alpha * style.color.a / 255.0, tint));
}

void SdlPainter::drawImage(const std::string& key, const Bytes* bytes, const Rect& box, const Matrix& m, double alpha,
                           const Tint& tint, bool smooth) {
    auto it = images_.find(key);
    if (it == images_.end()) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, smooth ? "1" : "0");
        SDL_Texture* t = nullptr;
        if (bytes) {
            SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
            t = IMG_LoadTexture_RW(renderer_, rw, 1);
        } else if (!key.empty()) {
            t = IMG_LoadTexture(renderer_, key.c_str());
        }
        if (!t) log::debug("picture could not be drawn: " + key.substr(0, 80));
        it = images_.emplace(key, t).first;
    }
    if (!it->second) return;
    Point q[4] = {m.apply({box.x, box.y}), m.apply({box.x + box.w, box.y}), m.apply({box.x + box.w, box.y + box.h}),
                  m.apply({box.x, box.y + box.h})};
    texturedQuad(it->second, q, modulate(alpha, tint));
}

void SdlPainter::drawCached(const std::string& key, const Rect& local, const Matrix& m,
                            const std::function<void()>& draw) {
    if (!upright(m) || local.empty()) {
        // Turned content (a card in flight) is drawn as it is, its edges smoothed: upright
        // content keeps whole-pixel edges, and its pictures (which could not blend a fade
        // over nothing the way drawing does) match drawing it.
        const bool was = smooth_;
        smooth_ = smooth_ || !upright(m);
        draw();
        smooth_ = was;
        return;
    }
    // The picture is made at the content's own sub-pixel offset, so a copy at a whole-pixel
    // shift gives the very pixels drawing it there would.
    const double kx = m.a * sx_, ky = m.d * sy_;
    const double tx = m.tx * sx_ + ox_, ty = m.ty * sy_ + oy_;
    const double ix = std::floor(tx), iy = std::floor(ty);
    const double fx = tx - ix, fy = ty - iy;
    Cached c;
    c.left = static_cast<int>(std::floor(local.x * kx + fx)) - 1;
    c.top = static_cast<int>(std::floor(local.y * ky + fy)) - 1;
    c.w = static_cast<int>(std::ceil((local.x + local.w) * kx + fx)) + 1 - c.left;
    c.h = static_cast<int>(std::ceil((local.y + local.h) * ky + fy)) + 1 - c.top;
    SDL_Rect dst{static_cast<int>(ix) + c.left, static_cast<int>(iy) + c.top, c.w, c.h};
    if (ix + c.left < 0 || iy + c.top < 0) {
        // The renderer cuts negative coordinates towards zero; a picture could not repeat that.
        draw();
        return;
    }
    std::string full = key;
    for (double v : {kx, ky, fx, fy}) full.append(reinterpret_cast<const char*>(&v), sizeof v);
    auto it = cached_.find(full);
    if (outside(dst)) {
        if (it != cached_.end()) it->second.used = paints_;  // still on the stage: keep it
        return;
    }
    if (it == cached_.end()) {
        auto [seen, fresh] = seen_.emplace(full, paints_);
        if (fresh || seen->second == paints_) {
            seen->second = paints_;
            draw();
            return;
        }
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        c.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.w, c.h);
        if (!c.tex || SDL_SetRenderTarget(renderer_, c.tex) != 0) {
            if (c.tex) SDL_DestroyTexture(c.tex);
            draw();
            return;
        }
        SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RenderSetClipRect(renderer_, nullptr);
        const double keep_ox = ox_, keep_oy = oy_;
        const SDL_Rect keep_damage = damage_;
        ox_ -= ix + c.left;
        oy_ -= iy + c.top;
        damage_ = {0, 0, c.w, c.h};  // the whole picture is drawn
        draw();
        ox_ = keep_ox;
        oy_ = keep_oy;
        damage_ = keep_damage;
        SDL_SetRenderTarget(renderer_, previous);
        applyClip();
        seen_.erase(seen);
        it = cached_.emplace(std::move(full), c).first;
    }
    it->second.used = paints_;
    SDL_RenderCopy(renderer_, it->second.tex, nullptr, &dst);
}

void SdlPainter::pushClip(const Rect& r) {
    SDL_Rect px{static_cast<int>(std::floor(r.x * sx_ + ox_)), static_cast<int>(std::floor(r.y * sy_ + oy_)),
                static_cast<int>(std::ceil(r.w * sx_)), static_cast<int>(std::ceil(r.h * sy_))};
    if (!clips_.empty()) {
        SDL_Rect out;
        if (!SDL_IntersectRect(&clips_.back(), &px, &out)) out = {0, 0, 0, 0};
        px = out;
    }
    clips_.push_back(px);
    applyClip();
}

void SdlPainter::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void SdlPainter::applyClip() {
    // Outside a paint the damage is empty and only the element clips count.
    bool painting = damage_.w > 0 && damage_.h > 0;
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, painting ? &damage_ : nullptr);
        return;
    }
    SDL_Rect r = clips_.back();
    if (painting && !SDL_IntersectRect(&clips_.back(), &damage_, &r)) r = {0, 0, 0, 0};
    SDL_RenderSetClipRect(renderer_, &r);
}

std::optional<std::string> save_stage_png(const Stage& stage, const std::filesystem::path& file, int w, int h) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return std::string("cannot make a surface: ") + SDL_GetError();
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        SDL_FreeSurface(surface);
        return std::string("cannot make a renderer: ") + SDL_GetError();
    }
    {
        SdlPainter painter(r, w / stage.width(), h / stage.height());
        painter.paintStage(stage);
        SDL_RenderPresent(r);
    }
    SDL_DestroyRenderer(r);
    std::optional<std::string> err;
    if (IMG_SavePNG(surface, file.c_str()) != 0) err = "cannot write " + file.string() + ": " + IMG_GetError();
    SDL_FreeSurface(surface);
    return err;
}

}  // namespace rt
