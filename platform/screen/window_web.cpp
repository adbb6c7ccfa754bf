#include "platform/loop/sdl_init.h"
#include "platform/screen/window.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <cmath>
#include <emscripten.h>
#include <vector>

// Windows in the browser. The page has one canvas, and SDL puts every window it makes on that
// same canvas (making a second one resizes the canvas; destroying one shrinks it to nothing and
// takes every window's input handlers with it). So there is one SDL window for the whole
// program, and each Window is a picture on it: the one shown last owns the canvas, its events
// and the keyboard focus; a dialog (a window framed by the desktop elsewhere) lies centred over
// the window below it. The picture fills the page's area in both directions: drawn at a whole
// scale counted in device pixels (sharp on a high-density screen too), shown 1:1 when that
// fills the area well, else shrunk smoothly by the browser to the area (filling_scale).

namespace tessarin::platform {

// The page changed size, or full screen came or went: every window fits itself again.
extern "C" EMSCRIPTEN_KEEPALIVE void tessarin_page_changed();

namespace {

// clang-format off
EM_JS(double, device_pixel_ratio, (), {
    return (typeof window !== "undefined" && window.devicePixelRatio) || 1;
});

// The area the page gives the game in CSS pixels (its element #stage, or the whole page); 0
// where there is no page (node).
EM_JS(int, stage_size, (int height), {
    if (typeof document === "undefined") {
        return 0;
    }
    const stage = document.getElementById("stage");
    if (stage) {
        const box = stage.getBoundingClientRect();
        return Math.floor(height ? box.height : box.width);
    }
    return height ? window.innerHeight : window.innerWidth;
});

// The page's whole viewport in CSS pixels.
EM_JS(int, page_size, (int height), {
    return height ? window.innerHeight : window.innerWidth;
});

// Shown 1:1 the pixels stay as they are; shrunk, the browser takes them down smoothly.
EM_JS(void, set_canvas_css_size, (double width, double height, int shrunk), {
    const canvas = Module["canvas"];
    if (canvas && canvas.style) {
        canvas.style.width = width + "px";
        canvas.style.height = height + "px";
        canvas.style.imageRendering = shrunk ? "auto" : "pixelated";
    }
});

EM_JS(void, watch_the_page, (), {
    if (typeof window === "undefined" || Module["tessarinWatching"]) {
        return;
    }
    Module["tessarinWatching"] = true;
    const changed = () => Module["_tessarin_page_changed"]();
    window.addEventListener("resize", changed);
    document.addEventListener("fullscreenchange", changed);
    const stage = document.getElementById("stage");
    if (stage && typeof ResizeObserver !== "undefined") {
        new ResizeObserver(changed).observe(stage);
    }
    // The pixel ratio changes without a resize (the browser's zoom, another screen).
    const watchRatio = () => {
        matchMedia("(resolution: " + window.devicePixelRatio + "dppx)")
            .addEventListener("change", () => { changed(); watchRatio(); }, { once: true });
    };
    watchRatio();
});

EM_JS(void, request_page_fullscreen, (int on), {
    if (typeof document === "undefined") {
        return;
    }
    if (on && !document.fullscreenElement && document.documentElement.requestFullscreen) {
        document.documentElement.requestFullscreen().catch(() => {});
    } else if (!on && document.fullscreenElement && document.exitFullscreen) {
        document.exitFullscreen().catch(() => {});
    }
});

EM_JS(int, page_is_fullscreen, (), {
    return typeof document !== "undefined" && document.fullscreenElement ? 1 : 0;
});
// clang-format on

struct Entry {
    Window* window = nullptr;
    bool dialog = false;
};

// The canvas and the windows on it.
struct Canvas {
    SDL_Window* window = nullptr;
    Uint32 id = 0;
    std::vector<Entry> windows;
    std::vector<Window*> shown;  // in the order shown: the last is on top
    double css_per_pixel = 0;    // CSS pixels a pixel of the owner's picture takes on the page
    Uint32 next_id = 0x40000000; // far from SDL's own window ids

    Window* top() const { return shown.empty() ? nullptr : shown.back(); }
    const Entry* entry(const Window* which) const {
        for (const Entry& e : windows) {
            if (e.window == which) {
                return &e;
            }
        }
        return nullptr;
    }
    bool is_dialog(const Window* which) const {
        const Entry* e = entry(which);
        return e != nullptr && e->dialog;
    }
    // The window whose picture sets the canvas's size: the uppermost shown that is no dialog,
    // else the top one.
    Window* owner() const {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            if (!is_dialog(*it)) {
                return *it;
            }
        }
        return top();
    }
};

Canvas& canvas() {
    static Canvas the_canvas;
    return the_canvas;
}

// Where an event names its window; null for events of no window.
Uint32* window_id_field(SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return &event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return &event.key.windowID;
    case SDL_TEXTEDITING:
        return &event.edit.windowID;
    case SDL_TEXTINPUT:
        return &event.text.windowID;
    case SDL_MOUSEMOTION:
        return &event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return &event.button.windowID;
    case SDL_MOUSEWHEEL:
        return &event.wheel.windowID;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return &event.tfinger.windowID;
    default:
        return nullptr;
    }
}

// The canvas's events go to the window on top. Its own showing and hiding (the tab's) are
// dropped: the windows on it come and go by themselves, and a hidden tab stops the loop.
int route_to_top(void*, SDL_Event* event) {
    const Canvas& c = canvas();
    Uint32* id = window_id_field(*event);
    if (id == nullptr || *id != c.id || c.id == 0) {
        return 1;
    }
    if (event->type == SDL_WINDOWEVENT && (event->window.event == SDL_WINDOWEVENT_SHOWN ||
                                           event->window.event == SDL_WINDOWEVENT_HIDDEN ||
                                           event->window.event == SDL_WINDOWEVENT_MOVED)) {
        return 0;
    }
    const Window* top = c.top();
    *id = top != nullptr ? top->id() : 0;
    return 1;
}

void send_window_event(const Window& window, SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window.id();
    event.window.event = static_cast<Uint8>(what);
    SDL_PushEvent(&event);
}

bool canvas_has_focus() {
    const Canvas& c = canvas();
    return c.window != nullptr && SDL_GetKeyboardFocus() == c.window;
}

// Sizes the canvas for the window that owns it: its picture at its scale in device pixels,
// shown that large in CSS pixels divided by the device's pixel ratio; shrunk to the page's area
// (keeping its shape) where that scale is larger than the area.
void size_canvas() {
    Canvas& c = canvas();
    const Window* owner = c.owner();
    if (owner == nullptr || c.window == nullptr) {
        return;
    }
    const double ratio = device_pixel_ratio();
    // At a whole pixel ratio the canvas is as many device pixels as a whole number of CSS
    // pixels: the browser lays out in fractions of a CSS pixel (1/64 in Chromium), so a picture
    // of 1276 device pixels at a ratio of 3 would come out a fraction of a pixel short and be
    // resampled. The few columns and rows added at the right and bottom stay black; the
    // picture keeps its place at the top left, and clicks map as before.
    const int whole = static_cast<int>(std::lround(ratio));
    const int step = whole > 1 && std::abs(ratio - whole) < 1e-6 ? whole : 1;
    const int picture_w = owner->width() * owner->scale();
    const int w = (picture_w + step - 1) / step * step;
    const int h = (owner->height() * owner->scale() + step - 1) / step * step;
    int now_w = 0;
    int now_h = 0;
    SDL_GetWindowSize(c.window, &now_w, &now_h);
    if (now_w != w || now_h != h) {
        SDL_SetWindowSize(c.window, w, h);
    }
    double css_w = w / ratio;
    double css_h = h / ratio;
    const int area_w = stage_size(0);
    const int area_h = stage_size(1);
    const bool shrunk = area_w > 0 && area_h > 0 && (css_w > area_w || css_h > area_h);
    if (shrunk) {
        // Within the area whatever the browser rounds. Unshrunk, the size stays exact: a
        // device pixel a pixel, however many decimals its CSS size has.
        const double shrink = std::min(area_w / css_w, area_h / css_h);
        css_w = std::floor(css_w * shrink * 100) / 100;
        css_h = std::floor(css_h * shrink * 100) / 100;
    }
    c.css_per_pixel = css_w * picture_w / w / owner->width();
    set_canvas_css_size(css_w, css_h, shrunk ? 1 : 0);
}

// Half a finger's width in CSS pixels (a fingertip is about 9 mm, 48 CSS pixels by the
// browsers' own measure for touch targets).
constexpr double half_finger_css = 24;

// `now` is on top after `before` was: it gets what a desktop sends a window that comes to the
// front (drawn anew, the keyboard focus), `before` loses the focus.
void hand_over(Window* before, Window* now) {
    if (before == now) {
        return;
    }
    const bool focus = canvas_has_focus();
    if (before != nullptr && focus) {
        send_window_event(*before, SDL_WINDOWEVENT_FOCUS_LOST);
    }
    if (now != nullptr) {
        send_window_event(*now, SDL_WINDOWEVENT_SIZE_CHANGED);
        send_window_event(*now, SDL_WINDOWEVENT_EXPOSED);
        if (focus) {
            send_window_event(*now, SDL_WINDOWEVENT_FOCUS_GAINED);
        }
    }
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tessarin_page_changed() {
    Canvas& c = canvas();
    const bool fullscreen = page_is_fullscreen() != 0;
    for (const Entry& e : c.windows) {
        e.window->set_fullscreen(fullscreen);
        e.window->set_scale(e.window->fitting_scale());
    }
    size_canvas();
    if (Window* top = c.top()) {
        // Drawn again as a whole: the canvas may have a new size or none of its old pixels.
        send_window_event(*top, SDL_WINDOWEVENT_SIZE_CHANGED);
    }
}

Window::Window(const std::string& title, int width, int height, SDL_Surface* icon,
               WindowFrame frame)
    : width_(width), height_(height) {
    Canvas& c = canvas();
    if (c.window == nullptr) {
        const std::string clean_title = utf8::sanitize(title);
        c.window = SDL_CreateWindow(clean_title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                    SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_HIDDEN);
        if (c.window == nullptr) {
            throw SdlError("Cannot create the window \"" + clean_title + "\"");
        }
        c.id = SDL_GetWindowID(c.window);
        SDL_SetEventFilter(&route_to_top, nullptr);
        watch_the_page();
        if (icon != nullptr) {
            SDL_SetWindowIcon(c.window, icon);
        }
    }
    id_ = c.next_id++;
    c.windows.push_back(Entry{this, frame == WindowFrame::desktop});
    scale_ = fitting_scale();
}

Window::~Window() {
    Canvas& c = canvas();
    if (visible()) {
        hide();
    }
    std::erase_if(c.windows, [this](const Entry& e) { return e.window == this; });
    if (c.windows.empty() && c.window != nullptr) {
        SDL_SetEventFilter(nullptr, nullptr);
        SDL_DestroyWindow(c.window);
        c = Canvas{};
    }
}

SDL_Window* Window::handle() const {
    return canvas().window;
}

void Window::show() {
    Canvas& c = canvas();
    Window* before = c.top();
    std::erase(c.shown, this);
    c.shown.push_back(this);
    shown_once_ = true;
    if (before != this) {
        send_window_event(*this, SDL_WINDOWEVENT_SHOWN);
    }
    size_canvas();
    hand_over(before, this);
}

void Window::hide() {
    Canvas& c = canvas();
    if (!visible()) {
        return;
    }
    Window* before = c.top();
    std::erase(c.shown, this);
    send_window_event(*this, SDL_WINDOWEVENT_HIDDEN);
    size_canvas();
    hand_over(before, c.top());
}

bool Window::visible() const {
    const auto& shown = canvas().shown;
    return std::find(shown.begin(), shown.end(), this) != shown.end();
}

bool Window::has_keyboard_focus() const {
    return canvas().top() == this && canvas_has_focus();
}

void Window::take_focus() {
    if (visible()) {
        show();
    }
}

SDL_Point Window::position() const {
    return {0, 0};
}

void Window::set_scale(int scale) {
    scale_ = std::clamp(scale, min_scale, max_scale);
    if (canvas().owner() == this) {
        size_canvas();
    }
}

int Window::fitting_scale() const {
    const double ratio = device_pixel_ratio();
    const int area_w = static_cast<int>(stage_size(0) * ratio);
    const int area_h = static_cast<int>(stage_size(1) * ratio);
    if (area_w <= 0 || area_h <= 0) {
        return min_scale;
    }
    const SDL_Point screen{static_cast<int>(page_size(0) * ratio),
                           static_cast<int>(page_size(1) * ratio)};
    return platform::filling_scale(SDL_Rect{0, 0, area_w, area_h}, width_, height_, screen);
}

int Window::touch_reach() const {
    // A dialog shows at its owner's scale: one pixel takes the same room on the page.
    const double css = canvas().css_per_pixel;
    return css > 0 ? static_cast<int>(std::ceil(half_finger_css / css)) : 0;
}

void Window::set_fullscreen(bool on) {
    if (on != fullscreen_ && on != (page_is_fullscreen() != 0)) {
        request_page_fullscreen(on ? 1 : 0);
    }
    fullscreen_ = on;
}

Placement Window::placement() const {
    const Canvas& c = canvas();
    const Window* owner = c.owner();
    if (owner == nullptr || owner == this || c.window == nullptr) {
        return {scale_, {0, 0}};
    }
    // A dialog over another window: centred on its picture at its scale.
    const int scale = owner->scale();
    return {scale,
            {(owner->width() - width_) * scale / 2, (owner->height() - height_) * scale / 2}};
}

} // namespace tessarin::platform
