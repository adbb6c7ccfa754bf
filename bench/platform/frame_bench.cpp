// One full game frame (clear, background, 64 stones, pointer) against one memcpy of a frame
// buffer of the same size; the goal is at most twice the memcpy.
#include "game/board_view.h"
#include "platform/draw/back_surface.h"
#include "platform/draw/picture_set.h"
#include "tests/platform/draw/synthetic_pictures.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using tessarin::game::BoardView;
using tessarin::game::Werte;
using tessarin::platform::BackSurface;
using tessarin::platform::PictureSet;

// The generated picture set when the build has drawn it, else the tests' synthetic one.
std::filesystem::path picture_directory(const tessarin::test::SyntheticPictures& synthetic) {
    const std::filesystem::path generated = TESSARIN_PICTURE_DIR;
    return std::filesystem::exists(generated / PictureSet::table_file_name) ? generated
                                                                            : synthetic.directory();
}

struct Scene {
    tessarin::test::SyntheticPictures files;
    PictureSet pictures{picture_directory(files)};
    BackSurface back;
};

Scene& scene() {
    static Scene s;
    return s;
}

Werte full_board() {
    Werte werte{};
    for (std::size_t c = 0; c < 8; ++c) {
        for (std::size_t r = 0; r < 8; ++r) {
            const int v = static_cast<int>((c * 8 + r) % 11 + 1);
            werte[c][r] = (c + r) % 2 == 0 ? v : -v;
        }
    }
    return werte;
}

void BM_MemcpyFrame(benchmark::State& state) {
    const std::size_t size = 800 * 600 * 4;
    std::vector<unsigned char> from(size, 1), to(size, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void BM_ComposeFrame(benchmark::State& state) {
    Scene& s = scene();
    BoardView view(s.pictures, full_board(), 4, 4);
    for (auto _ : state) {
        view.tick(s.back);
        benchmark::DoNotOptimize(s.back.surface().pixels);
    }
}

void BM_Clear(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.back.clear();
        benchmark::DoNotOptimize(s.back.surface().pixels);
    }
}

void BM_Background(benchmark::State& state) {
    Scene& s = scene();
    const auto& metall = s.pictures.find("metall");
    for (auto _ : state) {
        metall.draw(s.back, 0, 0, 0);
        benchmark::DoNotOptimize(s.back.surface().pixels);
    }
}

void BM_SixtyFourStones(benchmark::State& state) {
    Scene& s = scene();
    const auto& stone = s.pictures.find("7");
    for (auto _ : state) {
        for (int c = 1; c <= 8; ++c) {
            for (int r = 1; r <= 8; ++r) {
                stone.draw(s.back, 0, c * 60, r * 60);
            }
        }
        benchmark::DoNotOptimize(s.back.surface().pixels);
    }
}

void BM_Pointer(benchmark::State& state) {
    Scene& s = scene();
    const auto& zeiger = s.pictures.find("zeiger");
    for (auto _ : state) {
        zeiger.draw(s.back, 2, 240, 240);
        benchmark::DoNotOptimize(s.back.surface().pixels);
    }
}

} // namespace

BENCHMARK(BM_MemcpyFrame);
BENCHMARK(BM_ComposeFrame);
BENCHMARK(BM_Clear);
BENCHMARK(BM_Background);
BENCHMARK(BM_SixtyFourStones);
BENCHMARK(BM_Pointer);
