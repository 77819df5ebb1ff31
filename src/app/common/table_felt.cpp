#include "common/table_felt.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "runtime/painter.hpp"

namespace table_felt {

namespace {
constexpr double kStageW = 800, kStageH = 480;

double smoothstep(double a, double b, double x) {
    double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

/// A fixed grain: the same pixels on every run and machine.
double grain(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffff) / 65535.0 - 0.5;
}

struct Rgb {
    double r, g, b;
    Rgb operator*(double k) const { return {r * k, g * k, b * k}; }
    Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
};

Rgb rgb(rt::Color c) {
    return {double(c.r), double(c.g), double(c.b)};
}

Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return a * (1 - t) + b * t;
}

/// The cloth at (u, v), both 0..1 across the area it covers: lit in the middle, dark at the
/// rim, with grain and a faint diagonal weave.
Rgb cloth_at(const Rgb& base, double u, double v, int x, int y) {
    double du = (u - 0.5) * 2, dv = (v - 0.45) * 2;
    double r = std::sqrt(du * du + dv * dv);
    double light = 1.14 - 0.16 * smoothstep(0.0, 0.8, r) - 0.34 * smoothstep(0.7, 1.45, r);
    double weave = ((x + y) % 4 == 0 ? 0.018 : 0) - ((x - y + 4096) % 4 == 0 ? 0.012 : 0);
    return base * (light + 0.07 * grain(x, y) + weave);
}

/// A wooden rail, `t` 0 at its outer edge to 1 at the cloth.
Rgb rail_at(double t, int x, int y) {
    const Rgb dark{52, 30, 16}, mid{112, 68, 34}, light{168, 112, 62};
    Rgb c = t < 0.45 ? mix(dark, mid, t / 0.45) : mix(mid, light, std::min(1.0, (t - 0.45) / 0.4));
    if (t > 0.85) c = mix(light, dark, (t - 0.85) / 0.15);
    double grain_line = 0.06 * std::sin((x * 0.9 + y * 0.13) * 0.7 + 3 * grain(x / 7, y / 3));
    return c * (1 + grain_line + 0.05 * grain(x, y));
}

std::uint8_t byte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

/// An uncompressed 32-bit BMP, which the image loader reads without any library of its own.
rt::Bytes bmp(const std::vector<std::uint8_t>& bgra, int w, int h) {
    rt::Bytes out;
    auto u16 = [&](std::uint32_t v) { out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xffff), u16(v >> 16); };
    const std::uint32_t data = static_cast<std::uint32_t>(bgra.size()), header = 14 + 40;
    out.insert(out.end(), {'B', 'M'});
    u32(header + data), u32(0), u32(header);
    u32(40), u32(static_cast<std::uint32_t>(w)), u32(static_cast<std::uint32_t>(-h));  // top-down rows
    u16(1), u16(32), u32(0), u32(data), u32(2835), u32(2835), u32(0), u32(0);
    out.insert(out.end(), bgra.begin(), bgra.end());
    return out;
}
}  // namespace

rt::Bytes picture(rt::Color cloth, Frame frame, int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    const Rgb base = rgb(cloth), room{18, 22, 30};
    const double kx = w / kStageW, ky = h / kStageH;
    // The oval table: its cloth ellipse and the rail's width, in stage units.
    const double ocx = 400, ocy = 60, orx = 460, ory = 320, rail = 22;
    const double edge = 9;  // the straight rail's width
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double sx = (x + 0.5) / kx, sy = (y + 0.5) / ky;
            Rgb c = cloth_at(base, sx / kStageW, sy / kStageH, x, y);
            if (frame == Frame::Rail) {
                double d = std::min({sx, sy, kStageW - sx, kStageH - sy});
                if (d < edge) c = rail_at(d / edge, x, y);
            } else if (frame == Frame::Oval) {
                double ex = (sx - ocx) / orx, ey = (sy - ocy) / ory;
                double r = std::sqrt(ex * ex + ey * ey);
                // Distance outside the cloth's ellipse, roughly in stage units.
                double out = (r - 1) * std::min(orx, ory) * 1.25;
                if (out > rail) {
                    double shade = 1 - 0.35 * smoothstep(0, 160, out - rail);
                    c = room * (shade + 0.05 * grain(x, y));
                    if (out < rail + 10) c = c * (0.6 + 0.04 * (out - rail));  // the rail's shadow
                } else if (out > 0) {
                    // A padded rail: round, lit along its crest.
                    double t = out / rail, crest = std::sin(t * M_PI);
                    c = Rgb{70, 38, 20} * (0.55 + 0.75 * crest + 0.04 * grain(x, y));
                } else if (out > -10) {
                    c = c * (0.72 + 0.028 * -out);  // the cloth darkens under the rail
                }
            }
            std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
            px[i] = byte(c.b), px[i + 1] = byte(c.g), px[i + 2] = byte(c.r), px[i + 3] = 255;
        }
    return bmp(px, w, h);
}

TableFelt::TableFelt(std::string name, rt::Color cloth, Frame frame, double w, double h)
    : Element(std::move(name)), width_(w), height_(h) {
    mouseEnabled = false;
    // One picture per kind and colour for the whole run: every table visit shows the same one.
    static std::map<std::string, std::shared_ptr<const rt::Bytes>> made;
    key_ = "felt:" + std::to_string(static_cast<int>(frame)) + ":" + std::to_string(cloth.r) + "," +
           std::to_string(cloth.g) + "," + std::to_string(cloth.b);
    auto& pic = made[key_];
    if (!pic) pic = std::make_shared<const rt::Bytes>(picture(cloth, frame, static_cast<int>(w), static_cast<int>(h)));
    bytes_ = pic;
}

void TableFelt::paint(rt::Painter& p, const rt::Matrix& m, double alpha, const rt::Tint& tint) const {
    p.drawImage(key_, bytes_.get(), contentBounds(), m, alpha, tint, true);
}

rt::Element::Ptr build(const std::string& name) {
    static const std::pair<const char*, Frame> kinds[] = {
        {"felt_cloth_", Frame::None}, {"felt_rail_", Frame::Rail}, {"felt_oval_", Frame::Oval}};
    for (const auto& [prefix, frame] : kinds) {
        std::string p = prefix;
        if (name.rfind(p, 0) != 0) continue;
        std::string hex = name.substr(p.size());
        if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return nullptr;
        return std::make_shared<TableFelt>(name, rt::Color::parse("#" + hex), frame, kStageW, kStageH);
    }
    return nullptr;
}

void install(rt::ArtLibrary& art) {
    art.addGenerator(build);
}

}  // namespace table_felt
