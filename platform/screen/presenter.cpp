#include "platform/screen/presenter.h"

#include "platform/loop/sdl_init.h"
#include "platform/screen/scaled_copy.h"
#include "platform/screen/surface_update.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tessarin::platform {

namespace {

// Copies the frame's pixels into `pixels` (of the given format and pitch), converting the
// format without any blending, clipped to width x height.
void copy_frame(const SDL_Surface& frame, void* pixels, int pitch, Uint32 format, int width,
                int height) {
    auto& source = const_cast<SDL_Surface&>(frame); // locking changes no pixel
    const bool must_lock = SDL_MUSTLOCK(&source);
    if (must_lock && SDL_LockSurface(&source) != 0) {
        throw SdlError("Cannot read the frame");
    }
    const int w = std::min(width, source.w);
    const int h = std::min(height, source.h);
    const int result = SDL_ConvertPixels(w, h, source.format->format, source.pixels, source.pitch,
                                         format, pixels, pitch);
    if (must_lock) {
        SDL_UnlockSurface(&source);
    }
    if (result != 0) {
        throw SdlError("Cannot copy the frame");
    }
}

int refresh_rate_of(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) {
        return 0;
    }
    return mode.refresh_rate;
}

} // namespace

// The state of one presentation path.
class Presenter::Target {
public:
    virtual ~Target() = default;
    // Takes the frame, to be shown at the placement; `whole` when the window lost what it
    // showed, so nothing of the last frame may be kept.
    virtual void upload(const SDL_Surface& frame, const Placement& placement, bool whole) = 0;
    // Shows what the last upload changed.
    virtual void show() = 0;
    // Shows the whole window again.
    virtual void repaint() = 0;
    // True when show() waits for the vertical blank by itself.
    virtual bool waits_for_vblank() const = 0;
    virtual std::string description() const = 0;
};

namespace {

// Locks a surface for direct pixel access where it must be locked.
class SurfaceLock {
public:
    explicit SurfaceLock(SDL_Surface& surface) : surface_(surface) {
        if (SDL_MUSTLOCK(&surface_) && SDL_LockSurface(&surface_) != 0) {
            throw SdlError("Cannot lock the window's drawing surface");
        }
    }
    ~SurfaceLock() {
        if (SDL_MUSTLOCK(&surface_)) {
            SDL_UnlockSurface(&surface_);
        }
    }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

private:
    SDL_Surface& surface_;
};

// The window's own surface. It keeps the frame as last shown: a new frame is compared with it
// tile by tile, and only the tiles that changed are scaled into the window and sent to the
// display, so a frame that differs in a few cells costs a few cells at any scale.
class WindowSurfaceTarget final : public Presenter::Target {
public:
    explicit WindowSurfaceTarget(SDL_Window* window) : window_(window) {
        // Without this SDL may put a GL renderer behind the window surface.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (surface() == nullptr) {
            throw SdlError("Cannot get the window's drawing surface");
        }
    }

    void upload(const SDL_Surface& frame, const Placement& placement, bool whole) override {
        SDL_Surface* target = surface();
        if (target == nullptr) {
            throw SdlError("Cannot get the window's drawing surface");
        }
        // A frame in the window's format is read as it is; any other is converted first.
        const SDL_Surface* source = &frame;
        if (frame.format->format != target->format->format || SDL_MUSTLOCK(&frame)) {
            take(frame, target->format->format);
            source = incoming_.get();
        }
        if (!shown_ || shown_->w != source->w || shown_->h != source->h ||
            shown_->format->format != source->format->format) {
            shown_.reset(SDL_CreateRGBSurfaceWithFormat(0, source->w, source->h, 32,
                                                        source->format->format));
            if (!shown_) {
                throw SdlError("Cannot create the copy of the frame");
            }
            whole = true;
        }
        whole = whole || target != last_target_ || target->w != last_w_ || target->h != last_h_ ||
                !(placement == last_placement_);
        const SDL_Rect all{0, 0, source->w, source->h};
        SurfaceLock lock(*target);
        if (whole) {
            SDL_FillRect(target, nullptr, 0);
            scale_copy(*source, all, *target, placement);
            scale_copy(*source, all, *shown_, Placement{});
            whole_pending_ = true;
            pending_.clear();
        } else {
            const SDL_Rect window_area{0, 0, target->w, target->h};
            for (const SDL_Rect& rect : changed_rects(*shown_, *source)) {
                scale_copy(*source, rect, *target, placement);
                scale_copy(*source, rect, *shown_, Placement{});
                const SDL_Rect scaled = to_window(rect, placement);
                SDL_Rect visible{};
                if (SDL_IntersectRect(&scaled, &window_area, &visible)) {
                    pending_.push_back(visible);
                }
            }
        }
        last_target_ = target;
        last_w_ = target->w;
        last_h_ = target->h;
        last_placement_ = placement;
    }

    void show() override {
        if (SDL_GetWindowSurface(window_) == nullptr) {
            return;
        }
        if (whole_pending_) {
            SDL_UpdateWindowSurface(window_);
        } else if (!pending_.empty()) {
            update_window_surface_rects(window_, pending_.data(),
                                        static_cast<int>(pending_.size()));
        }
        whole_pending_ = false;
        pending_.clear();
    }

    void repaint() override {
        if (SDL_GetWindowSurface(window_) != nullptr) {
            SDL_UpdateWindowSurface(window_);
        }
    }

    bool waits_for_vblank() const override { return false; }
    std::string description() const override { return "window surface"; }

private:
    SDL_Surface* surface() const { return SDL_GetWindowSurface(window_); }

    // The frame, converted into the window's pixel format, into incoming_.
    void take(const SDL_Surface& frame, Uint32 format) {
        if (!incoming_ || incoming_->w != frame.w || incoming_->h != frame.h ||
            incoming_->format->format != format) {
            incoming_.reset(SDL_CreateRGBSurfaceWithFormat(0, frame.w, frame.h, 32, format));
            if (!incoming_) {
                throw SdlError("Cannot create the copy of the frame");
            }
        }
        copy_frame(frame, incoming_->pixels, incoming_->pitch, format, frame.w, frame.h);
    }

    SDL_Window* window_;
    SurfaceHandle shown_;    // the frame as the window shows it, in the window's format
    SurfaceHandle incoming_; // a frame of another format, converted
    SDL_Surface* last_target_ = nullptr;
    int last_w_ = 0;
    int last_h_ = 0;
    Placement last_placement_;
    std::vector<SDL_Rect> pending_; // window rectangles changed since the last show
    bool whole_pending_ = false;
};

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

} // namespace

Presenter::Presenter(Window& window, PresenterOptions options)
    : window_(window), options_(std::move(options)),
      clock_(options_.clock != nullptr ? *options_.clock : steady_clock()),
      pacer_(clock_, refresh_period_of(0)) {}

Presenter::~Presenter() = default;

bool Presenter::ready() const {
    return target_ != nullptr;
}

Clock::time_point Presenter::next_slot() const {
    if (target_ && target_->waits_for_vblank() && renderer_blocked_) {
        return Clock::time_point::min();
    }
    return pacer_.next_slot();
}

std::string Presenter::path_description() const {
    if (target_) {
        return target_->description();
    }
    return options_.path == PresentPath::window_surface ? "window surface" : "renderer";
}

void Presenter::set_up() {
    try {
        if (options_.path == PresentPath::window_surface) {
            target_ = std::make_unique<WindowSurfaceTarget>(window_.handle());
        } else {
            target_ = std::make_unique<RendererTarget>(window_.handle(), options_.render_driver);
        }
    } catch (const std::exception& error) {
        failed_ = true;
        throw PresentError(std::string("Cannot set up drawing for the window: ") + error.what());
    }
    pacer_.set_period(refresh_period_of(refresh_rate_of(window_.handle())));
    stale_ = true;
}

void Presenter::present(const SDL_Surface& frame, FrameChange change) {
    if (!window_.shown_once() || failed_) {
        return;
    }
    if (!target_) {
        set_up();
    }
    const Placement placement = window_.placement();
    if (!(placement == placement_)) {
        stale_ = true;
        placement_ = placement;
    }
    const bool copy = change == FrameChange::changed || stale_;
    if (copy) {
        target_->upload(frame, placement, stale_);
        has_frame_ = true;
        stale_ = false;
    }
    // A renderer with a real vertical blank wait paces by itself: it blocks for a good part of
    // a period. When it returned quickly last time, the presenter sleeps instead.
    const bool renderer_paces = copy && target_->waits_for_vblank() && renderer_blocked_;
    if (!renderer_paces) {
        pacer_.wait();
    }
    if (!copy) {
        return;
    }
    const Clock::time_point before = clock_.now();
    target_->show();
    const Clock::time_point after = clock_.now();
    if (renderer_paces) {
        pacer_.restart_after(after);
    }
    renderer_blocked_ = target_->waits_for_vblank() && (after - before) * 4 >= pacer_.period();
}

void Presenter::repaint() {
    if (target_ && has_frame_ && !stale_) {
        target_->repaint();
    }
}

void Presenter::handle_event(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT && event.window.windowID == window_.id()) {
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            repaint();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            stale_ = true;
            break;
        default:
            break;
        }
    } else if (event.type == SDL_RENDER_TARGETS_RESET) {
        stale_ = true;
    } else if (event.type == SDL_RENDER_DEVICE_RESET) {
        if (target_ && options_.path == PresentPath::renderer) {
            target_.reset();
        }
        stale_ = true;
    }
}

} // namespace tessarin::platform
