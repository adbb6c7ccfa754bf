// Whole-process figures of the real program under a private Xvfb, side by side with a bare SDL
// loop that clears, uploads and presents an 800 x 600 frame every refresh period:
//   CPU while playing with nothing held, while inactive and with only the start menu shown,
//   time from start to the first menu frame, and peak resident memory; once per scale asked
//   for, all in one run.
//
//   tessarin_process_figures [seconds per measurement] [scale ...] [--windows <tessarin.exe>]
//
// Without scales the program runs at scale 1. The X server is 1024 x 768 for scale 1 alone,
// 3840 x 2160 (a 4K screen) as soon as a larger scale is asked for.
//
// With --windows the Windows program runs under Wine instead (scripts/windows/wine-run.sh, the
// project's Wine profile); its figures then add the CPU of Wine's server, which carries the
// program's window messages. A running Wine server keeps the screen size of the X server its
// profile's first program met: for scales above 1 (the 4K screen) give the run a profile of
// its own whose server is not running (TESSARIN_WINEPREFIX=<new folder>), or the program
// centres its windows on the earlier, smaller screen, partly off this one.

#include "tests/e2e/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace tessarin::e2e;
namespace fs = std::filesystem;

// CPU time of all the process's threads in seconds (scheduler statistics, nanoseconds).
double cpu_seconds(int pid) {
    double total = 0;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "schedstat");
        double ns = 0;
        in >> ns;
        total += ns / 1e9;
    }
    return total;
}

long status_kb(int pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::atol(line.c_str() + field.size() + 1);
        }
    }
    return 0;
}

std::string environment_value(int pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ");
    std::string entry;
    while (std::getline(in, entry, '\0')) {
        if (entry.rfind(name + "=", 0) == 0) {
            return entry.substr(name.size() + 1);
        }
    }
    return {};
}

// The Wine server of the program's Wine profile; 0 when there is none (the Linux program).
int wine_server_of(int pid) {
    const std::string profile = environment_value(pid, "WINEPREFIX");
    if (profile.empty()) {
        return 0;
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        std::getline(comm, command);
        const int candidate = std::atoi(name.c_str());
        if (command.rfind("wineserver", 0) == 0 &&
            environment_value(candidate, "WINEPREFIX") == profile) {
            return candidate;
        }
    }
    return 0;
}

struct Share {
    double program = 0; // per cent of one core
    double server = 0;  // Wine's server, for the Windows program
};

// Per cent of one core used by the process (and its Wine server) over `seconds`.
Share cpu_share(Process& p, double seconds) {
    const int server = wine_server_of(p.pid());
    const double before = cpu_seconds(p.pid());
    const double server_before = server != 0 ? cpu_seconds(server) : 0;
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Share share;
    share.program = 100.0 * (cpu_seconds(p.pid()) - before) / wall;
    if (server != 0) {
        share.server = 100.0 * (cpu_seconds(server) - server_before) / wall;
    }
    return share;
}

struct Figures {
    Share menu_cpu;
    Share playing_cpu;
    Share inactive_cpu;
    double first_frame_ms = 0;
    double peak_mb = 0;
    int exit_status = -1;
};

// `program`: the command that starts the game, without its arguments.
Figures measure(const XServer& x, const std::map<std::string, std::string>& env,
                const std::vector<std::string>& program, int scale, double seconds) {
    Figures f;
    // The program, with a stand-in browser launcher.
    const fs::path bin =
        fs::temp_directory_path() / ("tessarin-figures-" + std::to_string(getpid()));
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    auto program_env = env;
    program_env["PATH"] = bin.string() + ":" + std::getenv("PATH");

    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> argv = program;
    argv.insert(argv.end(), {"--scale", std::to_string(scale)});
    Process game(argv, program_env, "/dev/null", "/dev/null");
    std::optional<WindowGeometry> menu;
    wait_until(
        [&] {
            menu = x.find_window(638 * scale, 476 * scale);
            // Wine may map the window before it has moved it onto the screen.
            if (!menu || menu->x + 10 < 0 || menu->y + 10 < 0 || menu->x + 10 >= x.width() ||
                menu->y + 10 >= x.height()) {
                return false;
            }
            return x.pixel(menu->x + 10, menu->y + 10) == Rgb{255, 255, 255};
        },
        10s, 2ms);
    if (!menu) {
        std::fprintf(stderr, "tessarin_process_figures: no start menu at scale %d within 10 s\n",
                     scale);
        std::exit(1);
    }
    f.first_frame_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    std::this_thread::sleep_for(1s);
    f.menu_cpu = cpu_share(game, seconds);

    x.click(menu->x + 344 * scale, menu->y + 264 * scale); // "2"
    std::this_thread::sleep_for(300ms);
    x.click(menu->x + 388 * scale, menu->y + 378 * scale); // Start
    wait_until([&] { return x.find_window(800 * scale, 600 * scale).has_value(); });
    std::this_thread::sleep_for(1s);
    f.playing_cpu = cpu_share(game, seconds);

    // Another program takes the focus: the game stops ticking.
    {
        Process other({TESSARIN_PROBE, "idle:1000", std::to_string(seconds + 3)}, env, "/dev/null",
                      "/dev/null");
        std::this_thread::sleep_for(1500ms);
        f.inactive_cpu = cpu_share(game, seconds);
        other.wait_for_exit(10s);
    }
    f.peak_mb = static_cast<double>(status_kb(game.pid(), "VmHWM")) / 1024;
    const auto game_window = x.find_window(800 * scale, 600 * scale);
    if (game_window) {
        x.xdotool({"windowfocus", std::to_string(game_window->id)});
        std::this_thread::sleep_for(300ms);
        x.click(game_window->x + 785 * scale, game_window->y + 15 * scale);
    }
    f.exit_status = game.wait_for_exit(5s).value_or(-1);
    fs::remove_all(bin);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    std::vector<std::string> program{TESSARIN_PROGRAM};
    std::vector<int> scales;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--windows") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tessarin_process_figures: --windows needs tessarin.exe\n");
                return 2;
            }
            program = {"bash", TESSARIN_WINE_RUN, argv[++i]};
            continue;
        }
        scales.push_back(std::atoi(argv[i]));
        if (scales.back() < 1 || scales.back() > 8) {
            std::fprintf(stderr, "tessarin_process_figures: scale %s is not 1..8\n", argv[i]);
            return 2;
        }
    }
    if (scales.empty()) {
        scales.push_back(1);
    }
    const bool large = *std::max_element(scales.begin(), scales.end()) > 1;
    std::optional<XServer> server;
    if (large) {
        server.emplace(3840, 2160);
    } else {
        server.emplace();
    }
    const XServer& x = *server;
    const auto env = x.env();

    // The bare loop.
    double bare = 0;
    {
        Process probe({TESSARIN_PROBE, "bare-vsync:opengl", std::to_string(seconds + 3)}, env,
                      "/dev/null", "/dev/null");
        wait_until([&] { return x.find_window(800, 600).has_value(); });
        std::this_thread::sleep_for(1s);
        bare = cpu_share(probe, seconds).program;
        probe.wait_for_exit(10s);
    }

    std::vector<Figures> figures;
    for (const int scale : scales) {
        figures.push_back(measure(x, env, program, scale, seconds));
    }

    const bool wine = program.size() > 1;
    std::printf("program: %s%s\n", program.back().c_str(), wine ? " (under Wine)" : "");
    std::printf("screen %d x %d, %.1f s per measurement\n", x.width(), x.height(), seconds);
    std::printf("bare SDL loop (opengl, vsync)      CPU %6.2f %% of a core\n", bare);
    for (std::size_t i = 0; i < scales.size(); ++i) {
        const Figures& f = figures[i];
        std::printf("scale %d:\n", scales[i]);
        std::printf("  playing, nothing held            CPU %6.2f %% of a core  (%.2f x the bare "
                    "loop)\n",
                    f.playing_cpu.program, f.playing_cpu.program / bare);
        std::printf("  start menu only                  CPU %6.2f %% of a core\n",
                    f.menu_cpu.program);
        std::printf("  inactive (another window in front) CPU %6.2f %% of a core\n",
                    f.inactive_cpu.program);
        if (wine) {
            std::printf(
                "  Wine's server: playing %.2f %%, menu %.2f %%, inactive %.2f %% of a core\n",
                f.playing_cpu.server, f.menu_cpu.server, f.inactive_cpu.server);
        }
        std::printf("  start to first menu frame        %6.0f ms (polled every 2 ms)\n",
                    f.first_frame_ms);
        std::printf("  peak resident memory             %6.1f MB\n", f.peak_mb);
        std::printf("  exit status after the close mark %d\n", f.exit_status);
    }
    return 0;
}
