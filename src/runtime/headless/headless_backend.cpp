#include "runtime/headless/headless_backend.hpp"

#include <SDL_image.h>

#include "runtime/sdl/sdl_painter.hpp"

namespace rt {

HeadlessBackend::HeadlessBackend(Runtime& rt) : rt_(rt) {
    rt_.setKeepAwakeHook([](bool) { return true; });
    int w = static_cast<int>(rt.stage().width()), h = static_cast<int>(rt.stage().height());
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_) painter_ = std::make_unique<SdlPainter>(renderer_, 1.0, 1.0);
}

HeadlessBackend::~HeadlessBackend() {
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void HeadlessBackend::render() {
    if (!painter_) return;
    painter_->paintStage(rt_.stage());
    SDL_RenderPresent(renderer_);
}

std::optional<std::string> HeadlessBackend::screenshot(const std::filesystem::path& file, int w, int h) {
    if (w > 0 && h > 0) return save_stage_png(rt_.stage(), file, w, h);
    if (!painter_) return std::string("no off-screen renderer: ") + SDL_GetError();
    render();
    if (IMG_SavePNG(surface_, file.c_str()) != 0) return "cannot write " + file.string() + ": " + IMG_GetError();
    return std::nullopt;
}

}  // namespace rt
