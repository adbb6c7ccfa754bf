#include "platform/controls/edit_field.h"

#include "platform/controls/screen_keyboard.h"
#include "platform/screen/surface_ops.h"

#include <stdexcept>
#include <utility>

namespace tessarin::platform {

namespace {

constexpr int margin = 1; // pixels between the field's left edge and the text

} // namespace

EditField::EditField(const SDL_Rect& rect, std::string_view text, EditFieldStyle style)
    : rect_(rect), style_(std::move(style)), state_(text, style_.max_characters),
      default_text_(text) {
    if (!style_.font) {
        throw std::invalid_argument("An edit field needs a font");
    }
    state_.move_home();
}

void EditField::set_text(std::string_view text) {
    state_.set_text(text);
    state_.move_home();
    scroll_ = 0;
}

bool EditField::contains(int x, int y) const {
    return x >= rect_.x && x < rect_.x + rect_.w && y >= rect_.y && y < rect_.y + rect_.h;
}

void EditField::set_visible(bool visible) {
    visible_ = visible;
    if (!visible) {
        take_focus(false);
    }
}

void EditField::set_focus(bool focused) {
    take_focus(focused && visible_);
    blink_start_ = std::chrono::milliseconds(SDL_GetTicks64());
}

// A touch device shows its on-screen keyboard while the field has the focus.
void EditField::take_focus(bool focused) {
    if (focused == focused_) {
        return;
    }
    focused_ = focused;
    if (!focused) {
        first_tap_ = true;
    }
    show_screen_keyboard(focused);
}

void EditField::changed(Uint32 timestamp) {
    blink_start_ = std::chrono::milliseconds(timestamp);
}

int EditField::text_left() const {
    return rect_.x + margin - scroll_;
}

bool EditField::handle_event(const SDL_Event& event) {
    if (!visible_) {
        return false;
    }
    switch (event.type) {
    case SDL_TEXTINPUT:
        if (!focused_) {
            return false;
        }
        state_.insert(event.text.text);
        changed(event.text.timestamp);
        return true;
    case SDL_KEYDOWN:
        if (!focused_) {
            return false;
        }
        if (handle_key(event.key)) {
            changed(event.key.timestamp);
            return true;
        }
        return false;
    case SDL_MOUSEBUTTONDOWN: {
        if (event.button.button != SDL_BUTTON_LEFT || !contains(event.button.x, event.button.y)) {
            return false;
        }
        const bool touch = event.button.which == SDL_TOUCH_MOUSEID;
        const bool first = std::exchange(first_tap_, first_tap_ && !touch);
        if (touch && first && !default_text_.empty() && state_.text() == default_text_) {
            state_.select_all();
            changed(event.button.timestamp);
            return true;
        }
        update_scroll();
        const int x = event.button.x - text_left();
        const bool extend = (SDL_GetModState() & KMOD_SHIFT) != 0 && focused_;
        state_.place_caret(style_.font->boundary_at(state_.text(), x), extend);
        changed(event.button.timestamp);
        return true;
    }
    default:
        return false;
    }
}

bool EditField::handle_key(const SDL_KeyboardEvent& key) {
    const Uint16 mod = key.keysym.mod;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    switch (key.keysym.sym) {
    case SDLK_BACKSPACE:
        state_.backspace();
        return true;
    case SDLK_DELETE:
        if (shift && state_.has_selection()) {
            SDL_SetClipboardText(state_.selected_text().c_str());
        }
        state_.erase_forward();
        return true;
    case SDLK_LEFT:
    case SDLK_KP_4:
        if (key.keysym.sym == SDLK_KP_4 && (mod & KMOD_NUM) != 0) {
            return false; // a digit, which arrives as text input
        }
        state_.move_left(shift);
        return true;
    case SDLK_RIGHT:
    case SDLK_KP_6:
        if (key.keysym.sym == SDLK_KP_6 && (mod & KMOD_NUM) != 0) {
            return false;
        }
        state_.move_right(shift);
        return true;
    case SDLK_HOME:
        state_.move_home(shift);
        return true;
    case SDLK_END:
        state_.move_end(shift);
        return true;
    case SDLK_INSERT:
        if (shift) {
            paste();
            return true;
        }
        if (ctrl && state_.has_selection()) {
            SDL_SetClipboardText(state_.selected_text().c_str());
            return true;
        }
        return false;
    default:
        break;
    }
    if (!ctrl) {
        return false;
    }
    switch (key.keysym.sym) {
    case SDLK_a:
        state_.select_all();
        return true;
    case SDLK_v:
        paste();
        return true;
    case SDLK_c:
        if (state_.has_selection()) {
            SDL_SetClipboardText(state_.selected_text().c_str());
        }
        return true;
    case SDLK_x:
        if (state_.has_selection()) {
            SDL_SetClipboardText(state_.selected_text().c_str());
            state_.erase_selection();
        }
        return true;
    default:
        return false;
    }
}

void EditField::paste() {
    char* text = SDL_GetClipboardText();
    if (text != nullptr) {
        state_.insert(text);
        SDL_free(text);
    }
}

void EditField::update_scroll() const {
    const Font& font = *style_.font;
    const int room = std::max(1, rect_.w - 2 * margin);
    const int caret_x = font.caret_x(state_.text(), state_.caret());
    const int full = font.text_width(state_.text());
    if (caret_x - scroll_ > room - 1) {
        scroll_ = caret_x - (room - 1);
    }
    if (caret_x < scroll_) {
        scroll_ = caret_x;
    }
    // No empty room at the right while text is hidden at the left.
    scroll_ = std::max(0, std::min(scroll_, std::max(0, full - (room - 1))));
    scroll_ = std::max(0, std::min(scroll_, caret_x));
}

bool EditField::caret_shown(std::chrono::milliseconds now) const {
    if (!focused_ || !visible_) {
        return false;
    }
    if (style_.blink.count() <= 0) {
        return true;
    }
    const auto phase = (now - blink_start_) / style_.blink;
    return phase < 0 || phase % 2 == 0;
}

SDL_Rect EditField::caret_rect() const {
    update_scroll();
    const Font& font = *style_.font;
    const int caret_x = font.caret_x(state_.text(), state_.caret());
    const int line = std::min(rect_.h, font.line_height());
    return SDL_Rect{text_left() + caret_x, rect_.y + (rect_.h - line) / 2, 1, line};
}

void EditField::draw(SDL_Surface& target) const {
    draw(target, std::chrono::milliseconds(SDL_GetTicks64()));
}

void EditField::draw(SDL_Surface& target, std::chrono::milliseconds now) const {
    if (!visible_ || rect_.w <= 0 || rect_.h <= 0) {
        return;
    }
    const Font& font = *style_.font;
    SDL_FillRect(&target, &rect_, map_colour(target, style_.background));
    update_scroll();
    if (rendered_for_ != state_.text() || looks_dirty_) {
        rendered_for_ = state_.text();
        text_look_ = font.render(rendered_for_, style_.text_colour);
        selected_look_.reset();
        looks_dirty_ = false;
    }
    const SDL_Rect inner{rect_.x + margin, rect_.y, std::max(0, rect_.w - 2 * margin), rect_.h};
    const int line = font.line_height();
    const int x = text_left();
    const int y = rect_.y + (rect_.h - line) / 2;
    if (text_look_) {
        draw_surface(*text_look_, target, x, y, inner, true);
    }
    // A field without the focus shows no selection (it keeps it for when the focus comes back).
    if (focused_ && state_.has_selection()) {
        // Mixed directions can split a selection into pieces.
        const auto [first, second] = state_.selection();
        for (const TextSpan& span : font.spans(state_.text(), first, second)) {
            const SDL_Rect band = intersect(inner, SDL_Rect{x + span.x, y, span.width, line});
            SDL_FillRect(&target, &band, map_colour(target, style_.selection_background));
            if (!selected_look_) {
                selected_look_ = font.render(rendered_for_, style_.selection_text);
            }
            if (selected_look_) {
                draw_surface(*selected_look_, target, x, y, band, true);
            }
        }
    }
    if (caret_shown(now)) {
        const SDL_Rect caret = intersect(inner, caret_rect());
        SDL_FillRect(&target, &caret, map_colour(target, style_.text_colour));
    }
}

} // namespace tessarin::platform
