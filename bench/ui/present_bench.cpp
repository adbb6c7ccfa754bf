// Upload and present of an 800 x 600 frame: the presenter's paths against a bare SDL loop
// (software renderer, vsync off). Pacing sleeps are taken out with a clock that never sleeps.

#include "bench/ui/bench_video.h"
#include "platform/screen/presenter.h"
#include "platform/screen/renderer_path.h"
#include "platform/screen/scaled_copy.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace tessarin::platform {
namespace {

constexpr int width = 800;
constexpr int height = 600;

SurfaceHandle make_frame() {
    return SurfaceHandle(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
}

void clear(SDL_Surface& frame, Uint8 shade) {
    SDL_FillRect(&frame, nullptr, SDL_MapRGB(frame.format, shade, shade, shade));
}

int software_driver_index() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) {
            return i;
        }
    }
    return -1;
}

void BM_BareSoftwareRendererLoop(benchmark::State& state) {
    const auto video = bench::start_video();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Window window("bench", width, height);
    window.show();
    RendererHandle renderer(SDL_CreateRenderer(window.handle(), software_driver_index(), 0));
    TextureHandle texture(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, width, height));
    const SurfaceHandle frame = make_frame();
    Uint8 shade = 0;
    for (auto _ : state) {
        clear(*frame, ++shade);
        SDL_UpdateTexture(texture.get(), nullptr, frame->pixels, frame->pitch);
        SDL_RenderCopy(renderer.get(), texture.get(), nullptr, nullptr);
        SDL_RenderPresent(renderer.get());
    }
}
BENCHMARK(BM_BareSoftwareRendererLoop)->Unit(benchmark::kMicrosecond);

void present_loop(benchmark::State& state, PresentPath path, const char* driver) {
    const auto video = bench::start_video();
    Window window("bench", width, height);
    window.show();
    bench::NoSleepClock clock;
    PresenterOptions options;
    if (path == PresentPath::renderer) {
        use_renderer(options, driver);
    }
    options.clock = &clock;
    Presenter presenter(window, options);
    const SurfaceHandle frame = make_frame();
    Uint8 shade = 0;
    for (auto _ : state) {
        clear(*frame, ++shade);
        presenter.present(*frame);
    }
    state.SetLabel(presenter.path_description());
}

void BM_PresenterWindowSurface(benchmark::State& state) {
    present_loop(state, PresentPath::window_surface, "");
}
BENCHMARK(BM_PresenterWindowSurface)->Unit(benchmark::kMicrosecond);

void BM_PresenterSoftwareRenderer(benchmark::State& state) {
    present_loop(state, PresentPath::renderer, "software");
}
BENCHMARK(BM_PresenterSoftwareRenderer)->Unit(benchmark::kMicrosecond);

void BM_PresenterUnchangedFrame(benchmark::State& state) {
    const auto video = bench::start_video();
    Window window("bench", width, height);
    window.show();
    bench::NoSleepClock clock;
    PresenterOptions options;
    options.clock = &clock;
    Presenter presenter(window, options);
    const SurfaceHandle frame = make_frame();
    presenter.present(*frame);
    for (auto _ : state) {
        presenter.present(*frame, FrameChange::unchanged);
    }
}
BENCHMARK(BM_PresenterUnchangedFrame)->Unit(benchmark::kMicrosecond);

// A game-like present at a scale: the frame in the window's format, one 60 x 60 cell changing
// each time (range(0) is the scale), so only its tiles are compared as changed, scaled and sent.
void BM_PresenterOneCellChanged(benchmark::State& state) {
    const auto video = bench::start_video();
    Window window("bench", width, height);
    window.set_scale(static_cast<int>(state.range(0)));
    window.show();
    bench::NoSleepClock clock;
    PresenterOptions options;
    options.clock = &clock;
    Presenter presenter(window, options);
    const SurfaceHandle frame(SDL_CreateRGBSurfaceWithFormat(
        0, width, height, 32, SDL_GetWindowSurface(window.handle())->format->format));
    clear(*frame, 0);
    presenter.present(*frame);
    Uint8 shade = 0;
    for (auto _ : state) {
        const SDL_Rect cell{120, 180, 60, 60};
        SDL_FillRect(frame.get(), &cell, SDL_MapRGB(frame->format, ++shade, 0, 0));
        presenter.present(*frame);
    }
}
BENCHMARK(BM_PresenterOneCellChanged)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// The whole frame scaled nearest-neighbour (what a full present costs at the scale).
void BM_ScaleCopyWholeFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const SurfaceHandle frame(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888));
    const SurfaceHandle target(
        SDL_CreateRGBSurfaceWithFormat(0, width * n, height * n, 32, SDL_PIXELFORMAT_XRGB8888));
    for (auto _ : state) {
        scale_copy(*frame, SDL_Rect{0, 0, width, height}, *target, Placement{n, {0, 0}});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScaleCopyWholeFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// Comparing two equal frames: the cost of finding that nothing changed.
void BM_ChangedRectsEqualFrames(benchmark::State& state) {
    const SurfaceHandle a(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888));
    const SurfaceHandle b(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888));
    for (auto _ : state) {
        benchmark::DoNotOptimize(changed_rects(*a, *b));
    }
}
BENCHMARK(BM_ChangedRectsEqualFrames)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tessarin::platform
