// Runs a present loop of 800 x 600 frames for a few seconds and prints frames per second,
// CPU time per second and peak resident memory of the whole process.
//
//   tessarin_ui_present_probe [surface|renderer:<driver>|bare-vsync:<driver>] [seconds]
//   tessarin_ui_present_probe idle:<interval ms> [seconds]   (the loop with a tick that only
//   counts)

#include "platform/loop/application.h"
#include "platform/loop/sdl_init.h"
#include "platform/screen/presenter.h"
#include "platform/screen/renderer_path.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

namespace {

using namespace tessarin::platform;

double cpu_seconds(const rusage& usage) {
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int run(const std::string& mode, double seconds) {
    SdlSubsystems video(SDL_INIT_VIDEO);
    Window window("probe", 800, 600);
    window.show();
    SurfaceHandle frame(SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888));

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    long frames = 0;
    std::string description;
    Uint8 shade = 0;

    if (mode.rfind("idle:", 0) == 0) {
        // The loop while nothing paces the tick (the start menu phase).
        Application app("probe");
        app.set_activity(Activity::always_active);
        app.set_tick(
            [&](const TickInfo&) {
                ++frames;
                if (std::chrono::steady_clock::now() >= end) {
                    app.terminate();
                }
            },
            std::chrono::milliseconds(std::atoi(mode.substr(5).c_str())));
        app.run();
        description = "idle ticks, interval " + mode.substr(5) + " ms";
    } else if (mode.rfind("bare-vsync:", 0) == 0) {
        // A bare SDL loop asking for vsync, as the platform would do it without our pacing.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, mode.substr(11).c_str());
        RendererHandle renderer(SDL_CreateRenderer(window.handle(), -1, SDL_RENDERER_PRESENTVSYNC));
        if (!renderer) {
            std::fprintf(stderr, "no renderer: %s\n", SDL_GetError());
            return 1;
        }
        TextureHandle texture(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                                SDL_TEXTUREACCESS_STREAMING, 800, 600));
        description = "bare loop, vsync requested, " + mode.substr(11);
        while (std::chrono::steady_clock::now() < end) {
            SDL_FillRect(frame.get(), nullptr, SDL_MapRGB(frame->format, ++shade, 0, 0));
            SDL_UpdateTexture(texture.get(), nullptr, frame->pixels, frame->pitch);
            SDL_RenderCopy(renderer.get(), texture.get(), nullptr, nullptr);
            SDL_RenderPresent(renderer.get());
            SDL_Event event;
            while (SDL_PollEvent(&event) == 1) {
            }
            ++frames;
        }
    } else {
        PresenterOptions options;
        if (mode.rfind("renderer:", 0) == 0) {
            use_renderer(options, mode.substr(9));
        }
        Presenter presenter(window, options);
        while (std::chrono::steady_clock::now() < end) {
            SDL_FillRect(frame.get(), nullptr, SDL_MapRGB(frame->format, ++shade, 0, 0));
            presenter.present(*frame);
            SDL_Event event;
            while (SDL_PollEvent(&event) == 1) {
            }
            ++frames;
        }
        description = presenter.path_description();
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const double cpu = cpu_seconds(after) - cpu_seconds(before);
    std::printf(
        "%-40s %6.1f frames/s  CPU %5.1f %% of a core  %6.0f us CPU/frame  peak RSS %5.1f MB\n",
        description.c_str(), static_cast<double>(frames) / wall, 100.0 * cpu / wall,
        1e6 * cpu / static_cast<double>(frames), static_cast<double>(after.ru_maxrss) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "surface";
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    try {
        return run(mode, seconds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
