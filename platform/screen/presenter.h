#pragma once

// Shows frames (SDL surfaces of any size and pixel format) in a window, one per refresh
// period of the display.

#include "platform/loop/clock.h"
#include "platform/loop/frame_pacer.h"
#include "platform/screen/window.h"

#include <SDL.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace tessarin::platform {

// How frames reach the window.
enum class PresentPath {
    // Copied into the window's own surface (SDL_GetWindowSurface, no GL stack; the X11
    // framebuffer over shared memory). Cheapest without a GPU; paced by the presenter.
    window_surface,
    // An SDL renderer with a streaming texture, asking for vsync; the presenter paces itself
    // where the renderer does not block.
    renderer,
};

// The state of one way of presenting (presenter_target.h).
class PresentTarget;

struct PresenterOptions {
    PresentPath path = PresentPath::window_surface;
    // For PresentPath::renderer: SDL render driver name ("software", "opengl", ...); empty
    // means SDL's choice.
    std::string render_driver;
    // For PresentPath::renderer: sets its path up; use_renderer() (renderer_path.h, a library
    // of its own) sets the three.
    std::unique_ptr<PresentTarget> (*make_renderer)(SDL_Window* window,
                                                    const std::string& driver) = nullptr;
    // Clock for the pacing; the steady clock when null.
    Clock* clock = nullptr;
};

enum class FrameChange { changed, unchanged };

// The drawing for a window could not be set up.
class PresentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The window must outlive its presenter.
class Presenter {
public:
    explicit Presenter(Window& window, PresenterOptions options = {});
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Shows the frame where the window places its picture (Window::placement: at its scale,
    // or centred on black in full screen), at the next refresh; only what changed since the
    // last present is sent to the display; returns no sooner
    // than one refresh period after the previous present (on average) and never spins.
    // With FrameChange::unchanged the frame is not copied again (only paced), unless the
    // window lost its contents. Does nothing before the window has been shown once.
    // The first present after that sets the drawing up; when that fails it throws
    // PresentError once, and from then on presents do nothing (the set-up is not retried).
    void present(const SDL_Surface& frame, FrameChange change = FrameChange::changed);

    // Shows the last presented frame again at once, without pacing (after an expose; a
    // renderer that waits for the vertical blank may still wait there).
    void repaint();

    // Pass the window's events and the application's render reset events: expose repaints,
    // a size change or a render target reset copies the next frame in full, a device reset
    // sets the drawing up again before the next present.
    void handle_event(const SDL_Event& event);

    // When the next present shows at once: the next slot of the pacing grid; any time (the
    // past) before the first present, or where the renderer waits for the vertical blank.
    // A caller that draws and presents right then, rather than drawing first and waiting in
    // present(), shows what the input was a moment before the frame instead of a period before.
    Clock::time_point next_slot() const;

    bool ready() const;
    bool failed() const { return failed_; }
    Clock::duration refresh_period() const { return pacer_.period(); }
    // "window surface", or "renderer <driver>" once set up.
    std::string path_description() const;

    using Target = PresentTarget;

private:
    void set_up();

    Window& window_;
    PresenterOptions options_;
    Clock& clock_;
    FramePacer pacer_;
    std::unique_ptr<Target> target_;
    bool failed_ = false;
    bool stale_ = true; // the window does not hold the last frame
    bool has_frame_ = false;
    bool renderer_blocked_ = true; // the last present waited for the vertical blank
    Placement placement_;          // where the last frame went
};

} // namespace tessarin::platform
