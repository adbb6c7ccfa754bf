#include "tests/e2e/program.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tessarin::e2e {

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int next_run() {
    static int counter = 0;
    return counter++;
}

} // namespace

fs::path Program::scratch_dir(const std::string& name) {
    const fs::path dir = fs::path(TESSARIN_E2E_OUT) / (name + "-" + std::to_string(::getpid()) +
                                                       "-" + std::to_string(next_run()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

fs::path Program::built_binary() {
    return TESSARIN_PROGRAM;
}

fs::path Program::built_data() {
    return TESSARIN_DATA_DIR;
}

Program::Program(const XServer* x, ProgramOptions options) {
    dir_ = scratch_dir("run");
    fs::create_directories(dir_ / "bin");
    if (options.launcher) {
        const auto launcher = dir_ / "bin" / "xdg-open";
        std::ofstream(launcher) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '"
                                << (dir_ / "opened.txt").string() << "'\n";
        fs::permissions(launcher, fs::perms::owner_all);
    }
    std::map<std::string, std::string> env;
    if (x != nullptr) {
        env = x->env();
    }
    // Only the run's own folder, so the launcher is the stand-in or none at all; the program
    // itself needs no other.
    env["PATH"] = (dir_ / "bin").string();
    for (const auto& [key, value] : options.env) {
        env[key] = value;
    }
    const fs::path binary = options.binary.empty() ? built_binary() : options.binary;
    std::vector<std::string> argv = options.runner;
    argv.push_back(binary.string());
    process_.emplace(argv, env, (dir_ / "stdout.txt").string(), (dir_ / "stderr.txt").string(), -1,
                     options.unset);
}

std::string Program::stderr_text() const {
    return read_text(dir_ / "stderr.txt");
}

std::string Program::opened() const {
    return read_text(dir_ / "opened.txt");
}

std::optional<WindowGeometry> wait_for_window(const XServer& x, int w, int h,
                                              std::chrono::milliseconds deadline) {
    std::optional<WindowGeometry> found;
    wait_until(
        [&] {
            found = x.find_window(w, h);
            return found.has_value();
        },
        deadline);
    return found;
}

bool shows(const Image& img, const WindowGeometry& win, int x, int y, Rgb colour) {
    return img.at(win.x + x, win.y + y) == colour;
}

std::optional<WindowGeometry> wait_for_menu(const XServer& x) {
    const auto menu = wait_for_window(x, kMenuW, kMenuH);
    if (!menu) {
        return std::nullopt;
    }
    // Drawn: the window colour round the title picture, and "1" offered.
    if (!wait_until([&] {
            const Image img = x.grab();
            return shows(img, *menu, 10, 10, kWhite) && shows(img, *menu, 313, 257, kGreen);
        })) {
        return std::nullopt;
    }
    return menu;
}

std::optional<WindowGeometry> start_game(const XServer& x, const WindowGeometry& menu,
                                         int players) {
    x.click(menu.x + (players == 1 ? 320 : 344), menu.y + 264);
    if (!wait_until([&] { return shows(x.grab(), menu, 362, 370, kGreen); })) {
        return std::nullopt; // Start did not appear
    }
    x.click(menu.x + 388, menu.y + 378);
    const auto game = wait_for_window(x, kGameW, kGameH);
    if (!game || !wait_until([&] { return read_board(x.grab(), *game).pointer_c != 0; })) {
        return std::nullopt;
    }
    return game;
}

namespace {

bool ring_colour(Rgb p) {
    return p.r == 255 && p.g == 255 && p.b >= 24;
}

} // namespace

Board read_board(const Image& img, const WindowGeometry& g) {
    Board b;
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            const int x = g.x + c * 60;
            const int y = g.y + r * 60;
            b.empty[c][r] = img.count(x + 10, y + 10, 40, 40, kBlack) == 1600;
            b.empties += b.empty[c][r] ? 1 : 0;
            if (ring_colour(img.at(x + 1, y + 30)) && ring_colour(img.at(x + 58, y + 30)) &&
                ring_colour(img.at(x + 30, y + 1))) {
                b.pointer_c = c;
                b.pointer_r = r;
            }
        }
    }
    return b;
}

} // namespace tessarin::e2e
