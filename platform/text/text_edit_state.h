#pragma once

// The editing state of a one-line text field: text, caret and selection, with the usual
// editing operations, always on whole UTF-8 characters. No drawing, no SDL.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tessarin::platform {

class TextEditState {
public:
    // As much as a standard edit control takes by default.
    static constexpr std::size_t default_max_characters = 32767;

    explicit TextEditState(std::string_view text = {},
                           std::size_t max_characters = default_max_characters);

    const std::string& text() const { return text_; }
    // Byte offsets into text(), always on character boundaries.
    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    bool has_selection() const { return caret_ != anchor_; }
    // [first, second) in bytes.
    std::pair<std::size_t, std::size_t> selection() const;
    std::string selected_text() const;

    // Replaces the text; the caret goes to its end, nothing selected.
    void set_text(std::string_view text);
    // Types or pastes: replaces the selection. Ill-formed UTF-8 becomes U+FFFD; control
    // characters are dropped, and a pasted text is cut at its first line break. Characters
    // beyond the maximum length are not taken.
    void insert(std::string_view text);
    void backspace();
    void erase_forward();
    void erase_selection();
    void move_left(bool extend = false);
    void move_right(bool extend = false);
    void move_home(bool extend = false);
    void move_end(bool extend = false);
    void select_all();
    // Puts the caret at a byte offset (rounded down to a character boundary).
    void place_caret(std::size_t offset, bool extend = false);

private:
    void move_to(std::size_t offset, bool extend);

    std::string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::size_t max_characters_;
};

} // namespace tessarin::platform
