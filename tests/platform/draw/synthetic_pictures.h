#pragma once

#include "platform/draw/colour.h"

#include <filesystem>

namespace tessarin::test {

// A small picture set shaped like the game's: 60 x 60 stones "1".."11" (green, face
// (0, 255, 16)) and "-1".."-11" (red), 16-bit and opaque; "zeiger" 240 x 60, 16-bit, four
// frames of a 4-pixel ring around a lime (0, 255, 0) centre, keyed; "leer" 60 x 60, 24-bit, all
// (0, 255, 16), stored frame size 0 x 0, keyed; "metall" 800 x 600, 24-bit grey with the board
// window x 60..539, y 60..539 in the key (0, 255, 16), keyed.
class SyntheticPictures {
public:
    // Writes the set into a fresh temporary directory.
    SyntheticPictures();
    ~SyntheticPictures();
    SyntheticPictures(const SyntheticPictures&) = delete;
    SyntheticPictures& operator=(const SyntheticPictures&) = delete;

    const std::filesystem::path& directory() const { return directory_; }

    // The expected pixels of each picture.
    static platform::Rgb stone(int wert, int x, int y);
    static platform::Rgb zeiger_ring(int frame); // the ring's flat colour in frame 0..3
    static platform::Rgb metall(int x, int y);

    static constexpr platform::Rgb green_face{0, 255, 16};
    static constexpr platform::Rgb lime{0, 255, 0};

private:
    std::filesystem::path directory_;
};

} // namespace tessarin::test
