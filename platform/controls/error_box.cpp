#include "platform/controls/error_box.h"

#include "platform/screen/surface_ops.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <cmath>

namespace tessarin::platform {

namespace {

// Metrics of a plain desktop dialog, in pixels.
constexpr int kTextHeight = 14; // the em of the message's font
constexpr int kMargin = 16;     // around the contents
constexpr int kSign = 32;       // the error sign's size
constexpr int kSignGap = 12;    // between the sign and the text
constexpr int kMaxTextWidth = 400;
constexpr int kMinWidth = 280;
constexpr int kButtonGap = 20;   // between the contents and the button
constexpr int kButtonWidth = 88; // at least
constexpr int kButtonHeight = 26;
constexpr int kButtonPadding = 12; // each side of the button's label, at least
constexpr int kScreenSlack = 96;   // kept free of the screen's height for title bar and panels

constexpr Uint32 kPollInterval = 10; // milliseconds between looks at the queue

constexpr SDL_Color kFace{240, 240, 240, 255};
constexpr SDL_Color kText{26, 26, 26, 255};
constexpr SDL_Color kButtonFace{225, 225, 225, 255};
constexpr SDL_Color kButtonBorder{0, 120, 215, 255}; // the default button, focused
constexpr SDL_Color kPressedFace{204, 228, 247, 255};
constexpr SDL_Color kPressedBorder{0, 84, 153, 255};
constexpr SDL_Color kFocusRing{26, 26, 26, 255};
constexpr SDL_Color kSignRed{215, 35, 35, 255};
constexpr SDL_Color kSignCross{255, 255, 255, 255};

const char* const kOk = "OK";

std::unique_ptr<Font> open_font() {
    try {
        return std::make_unique<Font>(FontSpec{"Arial", false, kTextHeight});
    } catch (const FontError&) {
        // Any font will do for an error: the machine's usual sans-serif one.
        return std::make_unique<Font>(find_any_font_file("sans-serif", false).path, kTextHeight);
    }
}

SDL_Rect usable_bounds(SDL_Window* parent) {
    const int display = parent != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(parent)) : 0;
    SDL_Rect bounds{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        SDL_GetDisplayBounds(display, &bounds);
    }
    return bounds;
}

// The last line with an ellipsis, shortened until it fits.
std::string with_ellipsis(std::string line, const Font& font) {
    const std::string ellipsis = "\xE2\x80\xA6";
    while (!line.empty() && font.text_width(line + ellipsis) > kMaxTextWidth) {
        line.resize(utf8::previous_boundary(line, line.size()));
    }
    return line + ellipsis;
}

ErrorBox::Layout lay_out(const Font& font, const std::string& text, SDL_Window* parent) {
    const SDL_Rect screen = usable_bounds(parent);
    const int line_height = font.line_height();
    const int room = screen.h - kScreenSlack - 2 * kMargin - kButtonGap - kButtonHeight;
    const auto max_lines = static_cast<std::size_t>(std::max(3, room / std::max(1, line_height)));

    ErrorBox::Layout layout;
    WrappedText wrapped = wrap_text(
        utf8::sanitize(text), kMaxTextWidth,
        [&](std::string_view piece) { return font.text_width(piece); }, max_lines);
    if (wrapped.truncated && !wrapped.lines.empty()) {
        wrapped.lines.back() = with_ellipsis(wrapped.lines.back(), font);
    }
    layout.lines = std::move(wrapped.lines);

    int text_width = 0;
    for (const std::string& line : layout.lines) {
        text_width = std::max(text_width, font.text_width(line));
    }
    const int text_height = static_cast<int>(layout.lines.size()) * line_height;
    const int contents_height = std::max(kSign, text_height);
    const int text_x = kMargin + kSign + kSignGap;
    layout.sign = {kMargin, kMargin};
    // A short message stands centred beside the sign, a long one starts level with it.
    layout.text = {text_x, kMargin + std::max(0, (kSign - text_height) / 2)};

    const int button_width = std::max(kButtonWidth, font.text_width(kOk) + 2 * kButtonPadding);
    layout.width = std::max({kMinWidth, text_x + text_width + kMargin, button_width + 2 * kMargin});
    layout.ok = {layout.width - kMargin - button_width, kMargin + contents_height + kButtonGap,
                 button_width, kButtonHeight};
    layout.height = layout.ok.y + layout.ok.h + kMargin;

    // Centred on the parent when it shows, else on the screen; kept on the screen.
    SDL_Rect over = screen;
    if (parent != nullptr && (SDL_GetWindowFlags(parent) & SDL_WINDOW_SHOWN) != 0) {
        SDL_GetWindowPosition(parent, &over.x, &over.y);
        SDL_GetWindowSize(parent, &over.w, &over.h);
    }
    const int x = over.x + (over.w - layout.width) / 2;
    const int y = over.y + (over.h - layout.height) / 2;
    layout.place.x =
        std::clamp(x, screen.x, std::max(screen.x, screen.x + screen.w - layout.width));
    layout.place.y =
        std::clamp(y, screen.y, std::max(screen.y, screen.y + screen.h - layout.height));
    return layout;
}

void fill(SDL_Surface& surface, const SDL_Rect& area, SDL_Color colour) {
    SDL_FillRect(&surface, &area, map_colour(surface, colour));
}

void frame(SDL_Surface& surface, const SDL_Rect& r, SDL_Color colour) {
    fill(surface, {r.x, r.y, r.w, 1}, colour);
    fill(surface, {r.x, r.y + r.h - 1, r.w, 1}, colour);
    fill(surface, {r.x, r.y, 1, r.h}, colour);
    fill(surface, {r.x + r.w - 1, r.y, 1, r.h}, colour);
}

// Every other pixel of the rectangle's outline.
void dotted_frame(SDL_Surface& surface, const SDL_Rect& r, SDL_Color colour) {
    for (int x = r.x; x < r.x + r.w; x += 2) {
        fill(surface, {x, r.y, 1, 1}, colour);
        fill(surface, {x, r.y + r.h - 1, 1, 1}, colour);
    }
    for (int y = r.y; y < r.y + r.h; y += 2) {
        fill(surface, {r.x, y, 1, 1}, colour);
        fill(surface, {r.x + r.w - 1, y, 1, 1}, colour);
    }
}

// The three colours weighted by their shares (which add up to at most 1, the rest being a's).
SDL_Color mix(SDL_Color a, SDL_Color b, double b_share, SDL_Color c, double c_share) {
    const auto blend = [&](Uint8 x, Uint8 y, Uint8 z) {
        return static_cast<Uint8>(
            std::lround(x * (1.0 - b_share - c_share) + y * b_share + z * c_share));
    };
    return {blend(a.r, b.r, c.r), blend(a.g, b.g, c.g), blend(a.b, b.b, c.b), 255};
}

double distance_to_segment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A red disc with a white cross, smoothed by sampling each pixel 4 x 4 times.
void draw_error_sign(SDL_Surface& surface, SDL_Point at, int size, SDL_Color background) {
    const double centre = size / 2.0;
    const double radius = size / 2.0 - 0.5;
    const double arm = size * 0.2;
    const double half_stroke = size * 0.055;
    constexpr int kSamples = 4;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int red = 0;
            int white = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double px = x + (sx + 0.5) / kSamples;
                    const double py = y + (sy + 0.5) / kSamples;
                    if (std::hypot(px - centre, py - centre) > radius) {
                        continue;
                    }
                    const double a = centre - arm;
                    const double b = centre + arm;
                    const bool cross = distance_to_segment(px, py, a, a, b, b) <= half_stroke ||
                                       distance_to_segment(px, py, a, b, b, a) <= half_stroke;
                    ++(cross ? white : red);
                }
            }
            if (red + white == 0) {
                continue;
            }
            constexpr double kAll = kSamples * kSamples;
            fill(surface, {at.x + x, at.y + y, 1, 1},
                 mix(background, kSignRed, red / kAll, kSignCross, white / kAll));
        }
    }
}

bool inside(const SDL_Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

bool is_input(Uint32 type) {
    switch (type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTEDITING:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_MULTIGESTURE:
    case SDL_DOLLARGESTURE:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
        return true;
    default:
        return false;
    }
}

// Dropped files and texts carry memory the receiver frees.
void release(const SDL_Event& event) {
    if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) {
        SDL_free(event.drop.file);
    }
}

bool dismisses(const SDL_KeyboardEvent& key) {
    if (key.repeat != 0) {
        return false; // a key held since before the box showed
    }
    switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
    case SDLK_ESCAPE:
        return true;
    default:
        return false;
    }
}

} // namespace

ErrorBox::ErrorBox(const std::string& title, const std::string& text, SDL_Window* parent)
    : font_(open_font()), layout_(lay_out(*font_, text, parent)),
      window_(title, layout_.width, layout_.height, nullptr, WindowFrame::desktop),
      presenter_(window_) {
    face_.reset(SDL_CreateRGBSurfaceWithFormat(0, layout_.width, layout_.height, 32,
                                               SDL_PIXELFORMAT_RGB888));
    if (!face_) {
        throw SdlError("Cannot create the error box's picture");
    }
    SDL_SetWindowPosition(window_.handle(), layout_.place.x, layout_.place.y);
    if (parent != nullptr) {
        SDL_SetWindowModalFor(window_.handle(), parent); // the desktop keeps it above its parent
    }
    draw();
}

void ErrorBox::show() {
    window_.show();
    window_.take_focus();
    draw();
}

void ErrorBox::draw() {
    SDL_Surface& face = *face_;
    fill(face, {0, 0, face.w, face.h}, kFace);
    draw_error_sign(face, layout_.sign, kSign, kFace);
    const int line_height = font_->line_height();
    int y = layout_.text.y;
    for (const std::string& line : layout_.lines) {
        if (const SurfaceHandle ink = font_->render(line, kText)) {
            draw_surface(*ink, face, layout_.text.x, y, {0, 0, face.w, face.h}, true);
        }
        y += line_height;
    }

    const SDL_Rect& ok = layout_.ok;
    const bool down = pressed_ && on_ok_;
    fill(face, ok, down ? kPressedFace : kButtonFace);
    frame(face, ok, down ? kPressedBorder : kButtonBorder);
    dotted_frame(face, {ok.x + 3, ok.y + 3, ok.w - 6, ok.h - 6}, kFocusRing);
    if (const SurfaceHandle label = font_->render(kOk, kText)) {
        const int shift = down ? 1 : 0;
        draw_surface(*label, face, ok.x + (ok.w - label->w) / 2 + shift,
                     ok.y + (ok.h - label->h) / 2 + shift, ok, true);
    }
    presenter_.present(face);
}

bool ErrorBox::on_ok(int x, int y, Uint32 mouse) const {
    // A finger is wider than the button: a tap counts within its reach around it.
    const int reach = mouse == SDL_TOUCH_MOUSEID ? window_.touch_reach() : 0;
    const SDL_Rect& ok = layout_.ok;
    return inside(SDL_Rect{ok.x - reach, ok.y - reach, ok.w + 2 * reach, ok.h + 2 * reach}, x, y);
}

void ErrorBox::set_pressed(bool pressed, bool on_ok) {
    const bool was_down = pressed_ && on_ok_;
    pressed_ = pressed;
    on_ok_ = on_ok;
    if ((pressed_ && on_ok_) != was_down) {
        draw();
    }
}

ErrorBox::Fate ErrorBox::handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        dismissed_ = true;
        return Fate::kept;
    }
    if (window_id_of(event) != window_.id()) {
        if (is_input(event.type)) {
            release(event);
            return Fate::dropped;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            return Fate::dropped; // closing another window is input too
        }
        return Fate::kept;
    }
    switch (event.type) {
    case SDL_KEYDOWN:
        if (dismisses(event.key)) {
            dismissed_ = true;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT &&
            on_ok(event.button.x, event.button.y, event.button.which)) {
            set_pressed(true, true);
        }
        break;
    case SDL_MOUSEMOTION:
        if (pressed_) {
            set_pressed(true, on_ok(event.motion.x, event.motion.y, event.motion.which));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && pressed_) {
            const bool released_on_ok = on_ok(event.button.x, event.button.y, event.button.which);
            set_pressed(false, released_on_ok);
            dismissed_ = released_on_ok;
        }
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            dismissed_ = true;
        } else {
            presenter_.handle_event(event);
        }
        break;
    default:
        release(event);
        break;
    }
    return Fate::handled;
}

void ErrorBox::run(EventSource& events) {
    show();
    std::vector<SDL_Event> kept;
    SDL_Event event;
    while (!dismissed_) {
        // Polled, not waited for: SDL's wait under X11 may wake itself with a message to the
        // window it waits on, sent through a second connection; such a message can reach the
        // server after the box's window is gone, and Xlib ends the program on that error.
        if (!events.poll(event)) {
            SDL_Delay(kPollInterval);
            continue;
        }
        if (handle(event) == Fate::kept) {
            kept.push_back(event);
        }
    }
    close(kept);
}

void ErrorBox::close(std::vector<SDL_Event>& kept) {
    SDL_Event event;
    window_.hide();
    // The kept events came before those still queued: they go back in front of them.
    std::vector<SDL_Event> queued;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (event.type != SDL_POLLSENTINEL) {
            queued.push_back(event);
        }
    }
    for (std::vector<SDL_Event>* events_in_order : {&kept, &queued}) {
        for (SDL_Event& later : *events_in_order) {
            SDL_PushEvent(&later);
        }
    }
}

} // namespace tessarin::platform
