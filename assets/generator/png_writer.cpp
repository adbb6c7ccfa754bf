/*
 * Builds a PNG in memory from an image, without compressing it. The encoder writes the signature,
 * then a header chunk, one data chunk and an empty end chunk, in that order. Pixel rows are
 * gathered in one buffer, which the zlib step cuts into stored blocks before the chunk step adds
 * length and checksum.
 */
#include "assets/generator/png_writer.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tessarin::assets {
namespace {

// Entry n is the byte n after eight shift-and-xor steps, low bit first, so crc32 can take a whole
// byte per lookup. For n = 128 seven shifts leave 1, and the eighth gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr auto crc_table = make_crc_table();
// A stored block holds its length in 16 bits, so longer data must be split.
constexpr std::size_t max_stored_block = 65535;

void put_u32_be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>((v >> 16) & 0xFFu));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFFu));
    out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               const std::vector<std::uint8_t>& data) {
    put_u32_be(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers type and data but not the length, so these two are joined first.
    std::vector<std::uint8_t> typed(type.begin(), type.end());
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put_u32_be(out, crc32(typed));
}

// zlib header, stored deflate blocks, Adler-32 of the raw data.
std::vector<std::uint8_t> zlib_stored(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    std::size_t pos = 0;
    // The body runs at least once, so empty input still gets one final block of length 0. With
    // 70000 bytes the first block takes 65535 and the final one 4465.
    do {
        const std::size_t length = std::min(max_stored_block, raw.size() - pos);
        const bool final_block = pos + length == raw.size();
        out.push_back(final_block ? 1 : 0); // BFINAL, BTYPE 00 (stored)
        const auto len = static_cast<std::uint16_t>(length);
        // The complement is computed as an int, so the cast cuts it to 16 bits: 0x1171 gives
        // 0xEE8E. Both go out low byte first, unlike the big-endian checksum at the end.
        const auto nlen = static_cast<std::uint16_t>(~len);
        out.push_back(static_cast<std::uint8_t>(len & 0xFFu));
        out.push_back(static_cast<std::uint8_t>(len >> 8));
        out.push_back(static_cast<std::uint8_t>(nlen & 0xFFu));
        out.push_back(static_cast<std::uint8_t>(nlen >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                   raw.begin() + static_cast<std::ptrdiff_t>(pos + length));
        pos += length;
    } while (pos < raw.size());
    put_u32_be(out, adler32(raw));
    return out;
}

} // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        c = crc_table[(c ^ b) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
    constexpr std::uint32_t modulus = 65521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t v : bytes) {
        // Reducing both sums at every byte keeps them below 65521, so b fits the upper 16 bits.
        a = (a + v) % modulus;
        b = (b + a) % modulus;
    }
    return (b << 16) | a;
}

std::vector<std::uint8_t> encode_png(const Image& image, bool with_alpha) {
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<std::uint8_t> header;
    put_u32_be(header, static_cast<std::uint32_t>(image.width()));
    put_u32_be(header, static_cast<std::uint32_t>(image.height()));
    header.push_back(8);                    // bit depth
    header.push_back(with_alpha ? 6 : 2);   // colour type: RGBA or RGB
    header.insert(header.end(), {0, 0, 0}); // deflate, adaptive filtering, no interlace
    put_chunk(out, "IHDR", header);

    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(image.height()) *
                (1 + static_cast<std::size_t>(image.width()) * 4));
    for (int y = 0; y < image.height(); ++y) {
        raw.push_back(0); // filter type None
        for (int x = 0; x < image.width(); ++x) {
            const Rgba c = image.at(x, y);
            raw.insert(raw.end(), {c.r, c.g, c.b});
            if (with_alpha) {
                raw.push_back(c.a);
            }
        }
    }
    put_chunk(out, "IDAT", zlib_stored(raw));
    put_chunk(out, "IEND", {});
    return out;
}

} // namespace tessarin::assets
