/*
 * Turns bytes from the given source into text: tokens by regrouping their bits six at a time,
 * codes by one remainder per byte.
 */
#include "server/rooms/tokens.h"

#include "online/protocol/codec.h"

#include <array>
#include <string_view>

namespace tessarin::server {

std::string make_token(ByteSource& bytes) {
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::array<std::uint8_t, 16> raw{};
    bytes.fill(raw);
    std::string token;
    unsigned bits = 0;
    int count = 0;
    for (const std::uint8_t b : raw) {
        bits = (bits << 8) | b;
        count += 8;
        // Up to 5 bits carry over from the last byte, so a byte gives one or two characters; 128
        // bits give 21.
        while (count >= 6) {
            count -= 6;
            token += alphabet[(bits >> count) & 0x3FU];
        }
    }
    // The 2 bits left over become the high bits of the 22nd.
    if (count > 0) {
        token += alphabet[(bits << (6 - count)) & 0x3FU];
    }
    return token;
}

std::string make_code(ByteSource& bytes) {
    std::array<std::uint8_t, online::kCodeLength> raw{};
    bytes.fill(raw);
    std::string code;
    for (const std::uint8_t b : raw) {
        code += online::kCodeAlphabet[b % online::kCodeAlphabet.size()]; // 32 divides 256
    }
    return code;
}

} // namespace tessarin::server
