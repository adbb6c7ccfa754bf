#include "platform/screen/renderer_path.h"

#include "platform/loop/sdl_handles.h"
#include "platform/loop/sdl_init.h"
#include "platform/screen/presenter_target.h"

#include <memory>
#include <utility>

namespace tessarin::platform {

namespace {

class RendererTarget final : public Presenter::Target {
public:
    RendererTarget(SDL_Window* window, const std::string& driver) : window_(window) {
        if (driver == "software") {
            // Software rendering onto a GL-backed window surface only adds the GL stack's cost.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        int index = -1;
        if (!driver.empty()) {
            const int count = SDL_GetNumRenderDrivers();
            for (int i = 0; i < count; ++i) {
                SDL_RendererInfo info{};
                if (SDL_GetRenderDriverInfo(i, &info) == 0 && driver == info.name) {
                    index = i;
                }
            }
            if (index < 0) {
                throw PresentError("The render driver \"" + driver + "\" is not available");
            }
        }
        renderer_.reset(SDL_CreateRenderer(window, index, SDL_RENDERER_PRESENTVSYNC));
        if (!renderer_) {
            throw SdlError("Cannot create a renderer for the window");
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_.get(), &info);
        name_ = info.name != nullptr ? info.name : "?";
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }

    void upload(const SDL_Surface& frame, const Placement& placement, bool /*whole*/) override {
        placement_ = placement;
        if (!texture_ || frame.w != texture_w_ || frame.h != texture_h_) {
            texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, frame.w, frame.h));
            if (!texture_) {
                throw SdlError("Cannot create the frame texture");
            }
            SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
            texture_w_ = frame.w;
            texture_h_ = frame.h;
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) {
            throw SdlError("Cannot lock the frame texture");
        }
        try {
            copy_frame(frame, pixels, pitch, SDL_PIXELFORMAT_ARGB8888, texture_w_, texture_h_);
        } catch (...) {
            SDL_UnlockTexture(texture_.get());
            throw;
        }
        SDL_UnlockTexture(texture_.get());
    }

    void show() override {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const SDL_Rect place = to_window(SDL_Rect{0, 0, texture_w_, texture_h_}, placement_);
        if (place.x > 0 || place.y > 0 || place.w < w || place.h < h) {
            SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
            SDL_RenderClear(renderer_.get());
        }
        if (texture_) {
            SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &place);
        }
        SDL_RenderPresent(renderer_.get());
    }

    void repaint() override { show(); }

    bool waits_for_vblank() const override { return vsync_; }
    std::string description() const override { return "renderer " + name_; }

private:
    SDL_Window* window_;
    RendererHandle renderer_;
    TextureHandle texture_;
    int texture_w_ = 0;
    int texture_h_ = 0;
    Placement placement_;
    std::string name_;
    bool vsync_ = false;
};

std::unique_ptr<Presenter::Target> make_renderer_target(SDL_Window* window,
                                                        const std::string& driver) {
    return std::make_unique<RendererTarget>(window, driver);
}

} // namespace

void use_renderer(PresenterOptions& options, std::string driver) {
    options.path = PresentPath::renderer;
    options.render_driver = std::move(driver);
    options.make_renderer = &make_renderer_target;
}

} // namespace tessarin::platform
