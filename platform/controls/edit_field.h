#pragma once

// A one-line edit field without border: typing (SDL_TEXTINPUT), caret keys, selection,
// clipboard, click to place the caret, horizontal scrolling. Draws into a surface at its
// rectangle. Which field has the focus is the form's business (set_focus).

#include "platform/loop/sdl_handles.h"
#include "platform/text/font.h"
#include "platform/text/text_edit_state.h"

#include <SDL.h>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace tessarin::platform {

struct EditFieldStyle {
    std::shared_ptr<const Font> font;
    SDL_Color text_colour{255, 255, 255, 255};
    SDL_Color background{255, 255, 255, 255};
    SDL_Color selection_text{255, 255, 255, 255};
    SDL_Color selection_background{0, 0, 128, 255};
    // Caret blink half-period; zero for a steady caret.
    std::chrono::milliseconds blink{530};
    // The most characters the field takes (typed or pasted).
    std::size_t max_characters = TextEditState::default_max_characters;
};

class EditField {
public:
    // Throws std::invalid_argument without a font.
    EditField(const SDL_Rect& rect, std::string_view text, EditFieldStyle style);

    const std::string& text() const { return state_.text(); }
    void set_text(std::string_view text);
    const TextEditState& state() const { return state_; }

    const SDL_Rect& rect() const { return rect_; }
    bool contains(int x, int y) const;
    void set_visible(bool visible);
    bool visible() const { return visible_; }
    // Focus shows the caret and lets keys and text in; taking it selects nothing new. A touch
    // device shows its on-screen keyboard while a field has the focus (screen_keyboard.h).
    void set_focus(bool focused);
    bool has_focus() const { return focused_; }
    // As an edit control does when it is tabbed into.
    void select_all() { state_.select_all(); }
    // The text the field offers before the player types (a default name; at first the text it
    // was made with). On a touch screen a tap into the field while it holds just that selects
    // it whole, so that typing replaces it; a mouse click places the caret as ever.
    void set_default_text(std::string_view text) { default_text_ = text; }

    // Handles an event of its window: text input and keys while focused, a left click inside
    // the rectangle always (placing the caret, or selecting the default text on a touch
    // screen; the form gives it the focus). Returns true
    // when the event was for this field; Tab is left to the form.
    bool handle_event(const SDL_Event& event);

    // Draws the field (when visible) clipped to its rectangle; `now` is SDL's millisecond
    // clock (SDL_GetTicks64), for the caret's blinking.
    void draw(SDL_Surface& target, std::chrono::milliseconds now) const;
    void draw(SDL_Surface& target) const;
    // Whether the caret shows at `now`: a form that redraws only on change can compare.
    bool caret_shown(std::chrono::milliseconds now) const;
    // The caret in window coordinates (for SDL_SetTextInputRect).
    SDL_Rect caret_rect() const;

private:
    void take_focus(bool focused);
    bool handle_key(const SDL_KeyboardEvent& key);
    void paste();
    void changed(Uint32 timestamp);
    void update_scroll() const;
    int text_left() const;

    SDL_Rect rect_;
    EditFieldStyle style_;
    TextEditState state_;
    std::string default_text_;
    bool visible_ = true;
    bool focused_ = false;
    bool first_tap_ = true;
    std::chrono::milliseconds blink_start_{0};
    mutable int scroll_ = 0;
    mutable std::string rendered_for_;
    mutable SurfaceHandle text_look_;
    mutable SurfaceHandle selected_look_;
    mutable bool looks_dirty_ = true;
};

} // namespace tessarin::platform
