#pragma once
// Draws the display tree with an SDL renderer (a window's, or a software one for PNGs).

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/paint_record.hpp"
#include "runtime/painter.hpp"
#include "runtime/stage.hpp"
#include "runtime/stage_placement.hpp"

typedef struct _TTF_Font TTF_Font;

namespace rt {

class SdlPainter : public Painter {
public:
    /// `scale_x`, `scale_y`: output pixels per stage unit.
    SdlPainter(SDL_Renderer* renderer, double scale_x, double scale_y);
    ~SdlPainter() override;

    /// Output pixels per stage unit, and where the stage's origin lands in pixels.
    void setScale(double sx, double sy, double ox = 0, double oy = 0) {
        if (sx != sx_ || sy != sy_ || ox != ox_ || oy != oy_) repaintAll();
        sx_ = sx;
        sy_ = sy;
        ox_ = ox;
        oy_ = oy;
    }
    /// Brings the output up to date with the stage: only the area where the drawing changed
    /// since the last paint is drawn again. Gives false when nothing changed (nothing drawn).
    bool paintStage(const Stage& stage);
    /// Paints into `target` (of the output's size) instead of the renderer's current target,
    /// switching to it only when there is something to draw: a switch costs a hardware
    /// renderer work even when nothing follows.
    void setTarget(SDL_Texture* target) { target_ = target; }
    /// Makes the next paint draw everything (the output's old pixels are gone).
    void repaintAll() { everything_ = true; }

    /// The stage area a text covers when drawn in `box` under `m` (also for layout checks).
    Rect textArea(const std::string& text, const TextStyle& style, const Rect& box, const Matrix& m);

    void fillPolygon(const std::vector<Point>& points, Color color) override;
    void fillRing(const std::vector<Point>& outer, const std::vector<Point>& inner, Color color) override;
    void fillRoundedRect(const Rect& local, double radius, const Matrix& m, Color color) override;
    void strokeRoundedRect(const Rect& local, double radius, double width, const Matrix& m, Color color) override;
    void drawText(const std::string& text, const TextStyle& style, const Rect& box, const Matrix& m, double alpha,
                  const Tint& tint) override;
    void drawImage(const std::string& key, const Bytes* bytes, const Rect& box, const Matrix& m, double alpha,
                   const Tint& tint, bool smooth) override;
    void drawCached(const std::string& key, const Rect& local_bounds, const Matrix& m,
                    const std::function<void()>& draw) override;
    void pushClip(const Rect& r) override;
    void popClip() override;

private:
    struct TextTexture {
        SDL_Texture* tex;
        int w, h;
    };
    TTF_Font* font(int px, bool bold);
    /// The rendered text and its output pixels per stage unit; null when it cannot be drawn.
    const TextTexture* textTexture(const std::string& text, const TextStyle& style, const Rect& box, const Matrix& m,
                                   double& k);
    /// Where a text lands: its corners in stage units.
    void textQuad(const TextTexture& t, double k, const TextStyle& style, const Rect& box, const Matrix& m,
                  Point q[4]) const;
    /// Whether output pixels `px` lie outside the area being drawn again.
    bool outside(const SDL_Rect& px) const;
    bool outsideStage(const Rect& stage_rect) const;
    void texturedQuad(SDL_Texture* tex, const Point corners[4], Color c);
    /// An upright rectangle in output pixels, with its corner radii.
    struct PixelBox {
        float x0, y0, w, h, rx, ry, sx, sy;
    };
    PixelBox pixelBox(const Rect& local, double radius, const Matrix& m) const;
    /// Fills up to four rectangles given in output pixels.
    void fillRects(const SDL_FRect* rects, int n, Color c);
    /// Appends `pts` (stage units) to the scratch vertices, in colour `c`.
    void addVertices(const std::vector<Point>& pts, Color c);
    /// Anti-aliasing: a band a pixel wide along the outline `px` (output pixels, as many as
    /// `out`), from `c` on the side the shape covers to nothing beyond, where `out` gives,
    /// for each point, the way out of the shape scaled to half a pixel. Drawn blended.
    void fringe(const std::vector<SDL_FPoint>& px, const std::vector<SDL_FPoint>& out, bool closed, Color c);
    /// Draws the scratch vertices in colour `c`, by the scratch indices (none: in order).
    void drawScratch(Color c);
    /// Fills, at each corner, the band between two ellipse arcs (inner radii 0: a fan).
    void cornerRings(const PixelBox& b, float in_x, float in_y, float out_x, float out_y, Color c);
    void applyClip();
    /// Drops cached pictures not used for a while.
    void trimCache();

    /// A picture of opaque content in output pixels, placed `left`/`top` from the content's
    /// whole-pixel origin.
    struct Cached {
        SDL_Texture* tex = nullptr;
        int left = 0, top = 0, w = 0, h = 0;
        std::uint64_t used = 0;
    };

    SDL_Renderer* renderer_;
    double sx_, sy_;
    double ox_ = 0, oy_ = 0;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<std::string, TextTexture> texts_;
    std::map<std::string, SDL_Texture*> images_;
    std::vector<SDL_Rect> clips_;
    std::map<std::string, Cached> cached_;
    /// Content seen once, with the paint it was seen in: only content that stays put for two
    /// paints gets a picture, so moving things are not rendered twice each frame.
    std::map<std::string, std::uint64_t> seen_;
    std::uint64_t paints_ = 0;
    PaintRecorder recorder_;
    PaintRecord last_;
    PaintRecord next_;  ///< kept between paints so that its buffers are reused
    bool everything_ = true;
    /// Edges fade over a pixel (anti-aliasing) while turned content is drawn.
    bool smooth_ = false;
    SDL_Texture* target_ = nullptr;
    /// Scratch buffers for polygons, kept so that drawing one allocates nothing.
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    /// Output pixels being drawn again in the current paint.
    SDL_Rect damage_{0, 0, 0, 0};
};

/// Renders `stage` into a PNG file of `w` x `h` pixels. Gives an error text on failure.
std::optional<std::string> save_stage_png(const Stage& stage, const std::filesystem::path& file, int w, int h);

/// The font file used for text (regular or bold), or empty when none is installed.
std::filesystem::path font_file(bool bold);

}  // namespace rt
