#include "platform/text/text_edit_state.h"

#include "platform/text/utf8.h"

#include <algorithm>

namespace tessarin::platform {

namespace {

// The first line of the text, without control characters, as well-formed UTF-8.
std::string single_line(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string clean = utf8::sanitize(text.substr(0, end));
    std::string result;
    result.reserve(clean.size());
    for (const char c : clean) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            result += c;
        }
    }
    return result;
}

} // namespace

TextEditState::TextEditState(std::string_view text, std::size_t max_characters)
    : max_characters_(max_characters) {
    set_text(text);
}

std::pair<std::size_t, std::size_t> TextEditState::selection() const {
    return {std::min(caret_, anchor_), std::max(caret_, anchor_)};
}

std::string TextEditState::selected_text() const {
    const auto [first, second] = selection();
    return text_.substr(first, second - first);
}

void TextEditState::set_text(std::string_view text) {
    text_ = single_line(text);
    text_.resize(utf8::offset_after(text_, max_characters_));
    caret_ = anchor_ = text_.size();
}

void TextEditState::insert(std::string_view text) {
    erase_selection();
    std::string piece = single_line(text);
    const std::size_t room =
        max_characters_ - std::min(max_characters_, utf8::count_characters(text_));
    piece.resize(utf8::offset_after(piece, room));
    text_.insert(caret_, piece);
    caret_ += piece.size();
    anchor_ = caret_;
}

void TextEditState::erase_selection() {
    const auto [first, second] = selection();
    text_.erase(first, second - first);
    caret_ = anchor_ = first;
}

void TextEditState::backspace() {
    if (has_selection()) {
        erase_selection();
        return;
    }
    const std::size_t start = utf8::previous_boundary(text_, caret_);
    text_.erase(start, caret_ - start);
    caret_ = anchor_ = start;
}

void TextEditState::erase_forward() {
    if (has_selection()) {
        erase_selection();
        return;
    }
    const std::size_t end = utf8::next_boundary(text_, caret_);
    text_.erase(caret_, end - caret_);
    anchor_ = caret_;
}

void TextEditState::move_to(std::size_t offset, bool extend) {
    caret_ = offset;
    if (!extend) {
        anchor_ = caret_;
    }
}

void TextEditState::move_left(bool extend) {
    if (has_selection() && !extend) {
        move_to(selection().first, false);
        return;
    }
    move_to(utf8::previous_boundary(text_, caret_), extend);
}

void TextEditState::move_right(bool extend) {
    if (has_selection() && !extend) {
        move_to(selection().second, false);
        return;
    }
    move_to(utf8::next_boundary(text_, caret_), extend);
}

void TextEditState::move_home(bool extend) {
    move_to(0, extend);
}

void TextEditState::move_end(bool extend) {
    move_to(text_.size(), extend);
}

void TextEditState::select_all() {
    anchor_ = 0;
    caret_ = text_.size();
}

void TextEditState::place_caret(std::size_t offset, bool extend) {
    offset = std::min(offset, text_.size());
    // Round down to the start of the character the offset falls in.
    while (offset > 0 && offset < text_.size() &&
           (static_cast<unsigned char>(text_[offset]) & 0xC0U) == 0x80U) {
        --offset;
    }
    move_to(offset, extend);
}

} // namespace tessarin::platform
