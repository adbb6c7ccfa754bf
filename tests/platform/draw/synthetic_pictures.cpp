#include "tests/platform/draw/synthetic_pictures.h"

#include "tests/platform/draw/bmp_writer.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace tessarin::test {
namespace {

using platform::Rgb;

bool in(int v, int low, int high) {
    return v >= low && v <= high;
}

// A new folder of its own under the temporary folder (create_directory fails on a taken name).
std::filesystem::path make_temp_directory() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto name = std::filesystem::temp_directory_path() /
                          ("tessarin-pictures-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(name, ec)) {
            return name;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

} // namespace

Rgb SyntheticPictures::stone(int wert, int x, int y) {
    Rgb green;
    if (in(x, 5, 54) && in(y, 5, 54)) {
        green = green_face;
        // A white bar as wide as the number, so that every tile differs.
        const int magnitude = wert < 0 ? -wert : wert;
        if (in(y, 16, 41) && in(x, 20, 20 + magnitude)) {
            green = Rgb{255, 255, 255};
        }
    } else if (x < 5 || y < 5) {
        green = Rgb{widen5(18), 255, widen5(19)}; // light bevel (148, 255, 156)
    } else {
        green = Rgb{0, widen5(8), widen5(1)}; // dark bevel (0, 66, 8)
    }
    if (wert > 0) {
        return green;
    }
    return Rgb{green.g, green.r, green.r};
}

Rgb SyntheticPictures::zeiger_ring(int frame) {
    static constexpr std::array<int, 4> blue{3, 10, 20, 31};
    return Rgb{255, 255, widen5(blue.at(static_cast<std::size_t>(frame)))};
}

Rgb SyntheticPictures::metall(int x, int y) {
    if (in(x, 60, 539) && in(y, 60, 539)) {
        return green_face;
    }
    const auto level = static_cast<std::uint8_t>(141 + (x * 7 + y * 3) % 14);
    return Rgb{level, level, level};
}

SyntheticPictures::SyntheticPictures() : directory_(make_temp_directory()) {
    std::ofstream table(directory_ / "pictures.txt");
    table << "# name file pattern_width pattern_height transparent key\n";
    for (int n = 1; n <= 11; ++n) {
        for (const int wert : {n, -n}) {
            const std::string name = std::to_string(wert);
            const std::string file =
                (wert > 0 ? "stein" : "stein_minus") + std::to_string(n) + ".bmp";
            write_bmp(directory_ / file, 60, 60, 16,
                      [wert](int x, int y) { return stone(wert, x, y); });
            table << name << ' ' << file << " 60 60 0 " << (wert > 0 ? 12451765 : 11908607) << '\n';
        }
    }
    write_bmp(directory_ / "zeiger.bmp", 240, 60, 16, [](int x, int y) {
        const int lx = x % 60;
        const bool centre = in(lx, 4, 55) && in(y, 4, 55);
        return centre ? lime : zeiger_ring(x / 60);
    });
    table << "zeiger zeiger.bmp 60 60 1 65280   # clLime\n";
    write_bmp(directory_ / "leer.bmp", 60, 60, 24, [](int, int) { return green_face; });
    table << "\n  leer\tleer.bmp 0 0 1 1113856\n";
    write_bmp(directory_ / "metall.bmp", 800, 600, 24, [](int x, int y) { return metall(x, y); });
    table << "metall metall.bmp 800 600 1 1113856\n";
}

SyntheticPictures::~SyntheticPictures() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

} // namespace tessarin::test
