#include "tests/e2e/program.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace tessarin::e2e {

namespace fs = std::filesystem;

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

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
    // The online seat it keeps lies in the run's own folder, apart from the user's and from
    // the other runs' (unless the test gives one to share between runs).
    env["XDG_STATE_HOME"] = (dir_ / "state").string();
    for (const auto& [key, value] : options.env) {
        env[key] = value;
    }
    const fs::path binary = options.binary.empty() ? built_binary() : options.binary;
    std::vector<std::string> argv = options.runner;
    argv.push_back(binary.string());
    argv.insert(argv.end(), options.args.begin(), options.args.end());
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
    // Why a start failed, with the screen as it was, for the test's log.
    const auto failed = [&](const std::string& why) -> std::optional<WindowGeometry> {
        const fs::path shot = Program::scratch_dir("start-failed") / "screen.png";
        x.save_png(shot.string());
        std::cerr << "start_game: " << why << " (focus on window " << x.focused_window()
                  << "; screen in " << shot.string() << ")\n";
        return std::nullopt;
    };
    x.click(menu.x + (players == 1 ? 320 : 344), menu.y + 264);
    if (!wait_until([&] { return shows(x.grab(), menu, 362, 370, kGreen); })) {
        return failed("Start did not appear");
    }
    x.click(menu.x + 388, menu.y + 378);
    const auto game = wait_for_window(x, kGameW, kGameH);
    if (!game) {
        return failed("no game screen appeared");
    }
    if (!wait_until([&] { return read_board(x.grab(), *game).pointer_c != 0; })) {
        return failed("the game screen (window " + std::to_string(game->id) + ") shows no pointer");
    }
    return game;
}

namespace {

bool ring_colour(Rgb p) {
    return p.r == 255 && p.g == 255 && p.b >= 24;
}

} // namespace

bool ring_at(const XServer& x, const WindowGeometry& g, int c, int r) {
    const int left = g.x + c * 60;
    const int top = g.y + r * 60;
    return ring_colour(x.pixel(left + 1, top + 30)) && ring_colour(x.pixel(left + 58, top + 30)) &&
           ring_colour(x.pixel(left + 30, top + 1));
}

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

std::optional<Board> settled_board(const XServer& x, const WindowGeometry& game) {
    Image last = x.grab();
    for (int frames = 0; frames < 3; ++frames) {
        const bool changed = wait_until(
            [&] {
                Image now = x.grab();
                if (now.differing(last, game.x, game.y, game.width, game.height) == 0) {
                    return false;
                }
                last = std::move(now);
                return true;
            },
            5000ms, 10ms);
        if (!changed) {
            return std::nullopt;
        }
    }
    return read_board(last, game);
}

int moves_between(const Board& b, int from_c, int from_r, int to_c, int to_r, int dc, int dr) {
    const auto wrap = [](int i) { return (i + 7) % 8 + 1; };
    int c = from_c;
    int r = from_r;
    for (int moves = 1; moves <= 8; ++moves) {
        int k = 0;
        do {
            c = wrap(c + dc);
            r = wrap(r + dr);
        } while (b.empty[c][r] && ++k < 9);
        if (c == to_c && r == to_r) {
            return moves;
        }
    }
    return -1;
}

std::optional<Board> step_pointer(const XServer& x, const WindowGeometry& game,
                                  const std::string& key) {
    const Board before = read_board(x.grab(), game);
    const int c = before.pointer_c;
    const int r = before.pointer_r;
    if (c == 0) {
        return std::nullopt;
    }
    // Watched a few pixels at a time, so the key goes up soon after the first move.
    const bool along_row = key == "Right" || key == "Left";
    x.key_down(key);
    const bool moved = wait_until(
        [&] {
            for (int i = 1; i <= 8; ++i) {
                if (i != (along_row ? c : r) &&
                    ring_at(x, game, along_row ? i : c, along_row ? r : i)) {
                    return true;
                }
            }
            return false;
        },
        10000ms, 1ms);
    x.key_up(key);
    if (!moved) {
        return std::nullopt;
    }
    return settled_board(x, game);
}

std::optional<Board> steer_to(const XServer& x, const WindowGeometry& game, const Board& from,
                              int c, int r) {
    std::optional<Board> board = from;
    for (int tries = 0; board && tries < 20; ++tries) {
        const int pc = board->pointer_c;
        const int pr = board->pointer_r;
        if (pc == c && pr == r) {
            return board;
        }
        const bool along_row = r == pr;
        if (!along_row && c != pc) {
            return std::nullopt; // neither player's line leads there
        }
        const int dc = along_row ? 1 : 0;
        const int dr = along_row ? 0 : 1;
        const int forward = moves_between(*board, pc, pr, c, r, dc, dr);
        const int back = moves_between(*board, pc, pr, c, r, -dc, -dr);
        const bool go_forward = back < 0 || (forward >= 0 && forward <= back);
        const char* key =
            along_row ? (go_forward ? "Right" : "Left") : (go_forward ? "Down" : "Up");
        board = step_pointer(x, game, key);
    }
    return std::nullopt;
}

std::optional<Board> take_stone(const XServer& x, const WindowGeometry& game) {
    const Board before = read_board(x.grab(), game);
    const int c = before.pointer_c;
    const int r = before.pointer_r;
    if (c == 0) {
        return std::nullopt;
    }
    x.key_down("Return");
    const bool taken = wait_until([&] { return read_board(x.grab(), game).empty[c][r]; });
    x.key_up("Return");
    if (!taken) {
        return std::nullopt;
    }
    return settled_board(x, game);
}

std::optional<int> click_close_mark(const XServer& x, const WindowGeometry& game, Program& program,
                                    std::chrono::milliseconds deadline) {
    x.click(game.x + kCloseX, game.y + kCloseY);
    return program.process().wait_for_exit(deadline);
}

} // namespace tessarin::e2e
