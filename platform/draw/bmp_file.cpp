#include "platform/draw/bmp_file.h"

#include "platform/system/utf8_path.h"

#include <array>
#include <cstdlib>
#include <string>

namespace tessarin::platform {
namespace {

std::int64_t little_endian(const std::array<unsigned char, 26>& b, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | b[at + static_cast<std::size_t>(i)];
    }
    if (bytes == 2) {
        return static_cast<std::int16_t>(value);
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

SDL_Surface* load_bmp(const std::filesystem::path& file) {
    // File header (14 bytes), then the info header's size and the picture's width and height:
    // 16-bit fields in the old 12-byte header, 32-bit ones in every later kind.
    std::array<unsigned char, 26> header{};
    SDL_RWops* in = SDL_RWFromFile(utf8_of(file).c_str(), "rb");
    if (in == nullptr) {
        return nullptr;
    }
    if (SDL_RWread(in, header.data(), header.size(), 1) == 1 && header[0] == 'B' &&
        header[1] == 'M') {
        const bool old_header = little_endian(header, 14, 4) == 12;
        const std::int64_t width = std::llabs(little_endian(header, 18, old_header ? 2 : 4));
        const std::int64_t height =
            std::llabs(little_endian(header, old_header ? 20 : 22, old_header ? 2 : 4));
        if (width * height > max_bmp_pixels) {
            SDL_RWclose(in);
            SDL_SetError("picture of %lld x %lld pixels is too large",
                         static_cast<long long>(width), static_cast<long long>(height));
            return nullptr;
        }
    }
    if (SDL_RWseek(in, 0, RW_SEEK_SET) != 0) {
        SDL_RWclose(in);
        return nullptr;
    }
    return SDL_LoadBMP_RW(in, 1);
}

} // namespace tessarin::platform
