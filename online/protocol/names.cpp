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

} // namespace tessarin::online
