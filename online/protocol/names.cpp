#include "online/protocol/names.h"

namespace tessarin::online {

namespace {

// Length of the well-formed sequence at text[pos] and its code point; 0 when ill-formed
// (bad lead byte, bad or missing continuation, overlong form, surrogate, beyond U+10FFFF).
std::size_t sequence(std::string_view text, std::size_t pos, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0FU;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07U;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (pos + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
        code = (code << 6) | (next & 0x3FU);
    }
    return length;
}

bool direction_control(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

// Shows nothing on its own: blanks, zero-width and other format characters, fillers.
bool shows_nothing(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0xAD || c == 0x034F || c == 0x061C || c == 0x115F ||
           c == 0x1160 || c == 0x1680 || c == 0x17B4 || c == 0x17B5 || c == 0x180E ||
           (c >= 0x180B && c <= 0x180F) || (c >= 0x2000 && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x2800 ||
           c == 0x3000 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
           c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFFB) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// The name as it reads: what shows, ASCII letters in lower case ("Spieler 2" and
// "SPIELER\u200B2" read alike).
std::u32string reading(std::string_view name) {
    std::u32string seen;
    char32_t code = 0;
    for (std::size_t pos = 0; pos < name.size();) {
        const std::size_t length = sequence(name, pos, code);
        if (length == 0) {
            break;
        }
        pos += length;
        if (!shows_nothing(code)) {
            seen.push_back(code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code);
        }
    }
    return seen;
}

} // namespace

std::string default_name(int player) {
    return "Spieler " + std::to_string(player);
}

bool valid_utf8(std::string_view text) {
    char32_t code = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = sequence(text, pos, code);
        if (length == 0) {
            return false;
        }
        pos += length;
    }
    return true;
}

bool valid_name(std::string_view name) {
    std::size_t characters = 0;
    char32_t code = 0;
    for (std::size_t pos = 0; pos < name.size(); ++characters) {
        const std::size_t length = sequence(name, pos, code);
        if (length == 0 || code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            return false;
        }
        pos += length;
    }
    return characters >= 1 && characters <= kMaxNameCharacters;
}

NameProblem name_problem(std::string_view name, int player) {
    std::size_t characters = 0;
    bool shows = false;
    bool direction = false;
    char32_t code = 0;
    for (std::size_t pos = 0; pos < name.size(); ++characters) {
        const std::size_t length = sequence(name, pos, code);
        if (length == 0 || code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            return NameProblem::control;
        }
        direction = direction || direction_control(code);
        shows = shows || !shows_nothing(code);
        pos += length;
    }
    if (characters < 1 || characters > kMaxNameCharacters) {
        return NameProblem::length;
    }
    if (direction) {
        return NameProblem::direction;
    }
    if (!shows) {
        return NameProblem::invisible;
    }
    if ((player == 1 || player == 2) && reading(name) == reading(default_name(3 - player))) {
        return NameProblem::other_default;
    }
    return NameProblem::none;
}

std::string name_problem_text(NameProblem problem) {
    switch (problem) {
    case NameProblem::none:
        break;
    case NameProblem::length:
        return "A name has 1 to " + std::to_string(kMaxNameCharacters) + " characters.";
    case NameProblem::control:
        return "A name may not hold control characters.";
    case NameProblem::direction:
        return "A name may not hold marks that change the writing direction.";
    case NameProblem::invisible:
        return "A name needs at least one visible character.";
    case NameProblem::other_default:
        return "That is the other player's name until they choose one.";
    }
    return "";
}

} // namespace tessarin::online
