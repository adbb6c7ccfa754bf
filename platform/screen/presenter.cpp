#include "platform/screen/presenter.h"

#include "platform/loop/sdl_handles.h"
#include "platform/loop/sdl_init.h"
#include "platform/screen/presenter_target.h"
#include "platform/screen/scaled_copy.h"
#include "platform/screen/surface_update.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace tessarin::platform {

// A blit between plain views of both pixel buffers, as SDL_ConvertPixels does for formats that
// are not YUV: without it a program links none of SDL's YUV conversions, which the frames
// never need.
void copy_frame(const SDL_Surface& frame, void* pixels, int pitch, Uint32 format, int width,
                int height) {
    auto& source = const_cast<SDL_Surface&>(frame); // locking changes no pixel
    const bool must_lock = SDL_MUSTLOCK(&source);
    if (must_lock && SDL_LockSurface(&source) != 0) {
        throw SdlError("Cannot read the frame");
    }
    const int w = std::min(width, source.w);
    const int h = std::min(height, source.h);
    int result = 0;
    if (source.format->format == format) {
        const auto row = static_cast<std::size_t>(w) * source.format->BytesPerPixel;
        for (int y = 0; y < h; ++y) {
            std::memcpy(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                        static_cast<const Uint8*>(source.pixels) +
                            static_cast<std::ptrdiff_t>(y) * source.pitch,
                        row);
        }
    } else {
        // Views without the frame's blend mode, colour key or modulation: the pixels as they are.
        const SurfaceHandle from(SDL_CreateRGBSurfaceWithFormatFrom(
            source.pixels, w, h, source.format->BitsPerPixel, source.pitch, source.format->format));
        const SurfaceHandle to(SDL_CreateRGBSurfaceWithFormatFrom(
            pixels, w, h, SDL_BITSPERPIXEL(format), pitch, format));
        result = -1;
        if (from && to && SDL_SetSurfaceBlendMode(from.get(), SDL_BLENDMODE_NONE) == 0) {
            SDL_Rect source_rect{0, 0, w, h};
            SDL_Rect target_rect{0, 0, w, h};
            result = SDL_LowerBlit(from.get(), &source_rect, to.get(), &target_rect);
        }
    }
    if (must_lock) {
        SDL_UnlockSurface(&source);
    }
    if (result != 0) {
        throw SdlError("Cannot copy the frame");
    }
}

namespace {

int refresh_rate_of(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) {
        return 0;
    }
    return mode.refresh_rate;
}

} // namespace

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
        } else if (options_.make_renderer == nullptr) {
            throw PresentError("this program presents through the window's surface only");
        } else {
            target_ = options_.make_renderer(window_.handle(), options_.render_driver);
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
