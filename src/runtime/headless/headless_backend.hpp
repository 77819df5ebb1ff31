#pragma once
// No window: the runtime on a virtual clock; pictures of the stage on request.

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "runtime/runtime.hpp"

namespace rt {

class SdlPainter;

class HeadlessBackend {
public:
    explicit HeadlessBackend(Runtime& rt);
    ~HeadlessBackend();
    /// Draws the stage into the off-screen picture (what a window would show this frame).
    void render();
    /// Saves what the stage shows now as a PNG; of `w` x `h` pixels when given (drawn afresh for
    /// that size), else of the stage's own size.
    std::optional<std::string> screenshot(const std::filesystem::path& file, int w = 0, int h = 0);

private:
    Runtime& rt_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlPainter> painter_;
};

}  // namespace rt
