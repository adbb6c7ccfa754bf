// A monkey at the keyboard and the mouse: seeded random clicks, taps, held keys and focus
// changes over the start menu and then the game screen, for TESSARIN_SOAK_SECONDS (default 25)
// with seed TESSARIN_SOAK_SEED. Every batch of input is logged. The program must live through
// all of it, keep its resident memory steady once warmed up, and end with status 0 at the
// close mark.

#include "tests/e2e/program.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <thread>

namespace tessarin::e2e {
namespace {

using Clock = std::chrono::steady_clock;

long env_number(const char* name, long fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return fallback;
    }
    return std::strtol(value, nullptr, 10);
}

// The keys the game and the menu listen to, and some they do not. Only keys of the server's
// own keyboard map, so xdotool never has to remap one.
const std::vector<std::string> kGameKeys = {
    "Right", "Left",    "Up",      "Down",     "h",      "j",        "k", "l",
    "KP_Up", "KP_Down", "KP_Left", "KP_Right", "Return", "KP_Enter", "x", "F2"};
const std::vector<std::string> kOtherKeys = {
    "a",      "Z",      "space",  "Tab",    "shift+Tab", "BackSpace", "Delete",
    "Home",   "End",    "Escape", "F1",     "1",         "2",         "Num_Lock",
    "ctrl+a", "alt+F4", "KP_5",   "Insert", "Prior",     "Next",      "minus"};

// A point worth clicking at, in window coordinates.
struct Spot {
    int x = 0;
    int y = 0;
};

// The start menu's "1", "2", name fields and Start.
const std::vector<Spot> kMenuSpots = {{320, 264}, {344, 264}, {360, 288}, {360, 312}, {388, 378}};

// Board cells, the labels, and next to the close mark.
std::vector<Spot> game_spots() {
    std::vector<Spot> spots;
    for (int c = 1; c <= 8; ++c) {
        spots.push_back({c * 60 + 30, c * 60 + 30});
        spots.push_back({c * 60 + 30, (9 - c) * 60 + 30});
    }
    for (const int y : {90, 140, 230, 280, 381, 406, 431, 456}) {
        spots.push_back({672, y});
    }
    spots.push_back({760, 15});
    spots.push_back({785, 40});
    return spots;
}

// A sanitizer's runtime keeps freed memory in quarantine and maps terabytes of shadow
// memory: its resident memory grows by design, so the bound on it does not apply.
bool sanitized(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0 && std::stol(line.substr(7)) > (1L << 30)) {
            return true; // more than 1 TiB of address space
        }
    }
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    while (std::getline(maps, line)) {
        if (line.find("libasan") != std::string::npos ||
            line.find("libtsan") != std::string::npos) {
            return true;
        }
    }
    return false;
}

class Monkey {
public:
    Monkey(const XServer& x, std::uint32_t seed, const std::string& log_path)
        : x_(x), random_(seed), log_(log_path), start_(Clock::now()) {
        log_ << "seed " << seed << "\n";
    }

    // One batch of random input over the window, as one xdotool command chain: clicks (half
    // of them near one of the `spots`, window coordinates), taps and held keys; `game_keys` is
    // the share of keys the game listens to.
    void batch(const WindowGeometry& win, const std::vector<Spot>& spots, double game_keys) {
        std::vector<std::string> args;
        const int n = pick(3, 10);
        for (int i = 0; i < n; ++i) {
            const int kind = pick(0, 99);
            if (kind < 35) {
                click(win, spots, args);
            } else if (kind < 70) {
                args.insert(args.end(), {"key", "--delay", "0", key(game_keys)});
                ++events_;
            } else {
                // Held for a while, then released within the same chain: no key stays down.
                const std::string k = key(game_keys);
                args.insert(args.end(),
                            {"keydown", k, "sleep", seconds(pick(20, 200)), "keyup", k});
                events_ += 2;
            }
            args.insert(args.end(), {"sleep", seconds(pick(0, 30))});
        }
        run(args);
    }

    // Types a short random name into whatever field has the focus.
    void type_name() {
        static const std::string letters = "abcXYZ019 -_.";
        std::string name;
        for (int i = pick(0, 8); i > 0; --i) {
            name +=
                letters[static_cast<std::size_t>(pick(0, static_cast<int>(letters.size()) - 1))];
        }
        log_line("type '" + name + "'");
        x_.type(name);
        events_ += static_cast<long>(name.size());
    }

    // Another window takes the focus for a moment.
    void focus_away(unsigned long other, unsigned long back) {
        const int away_ms = pick(10, 600);
        log_line("focus away " + std::to_string(away_ms) + " ms");
        x_.focus_window(other);
        std::this_thread::sleep_for(std::chrono::milliseconds(away_ms));
        x_.focus_window(back);
        events_ += 2;
    }

    void log_line(const std::string& text) {
        log_ << elapsed_ms() << " " << text << "\n";
        log_.flush();
    }

    bool chance(int percent) { return pick(0, 99) < percent; }
    long events() const { return events_; }
    long elapsed_ms() const {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

    static std::string seconds(int ms) {
        char text[16];
        std::snprintf(text, sizeof text, "%.3f", ms / 1000.0);
        return text;
    }

    void click(const WindowGeometry& win, const std::vector<Spot>& spots,
               std::vector<std::string>& args) {
        int x = 0;
        int y = 0;
        do {
            if (!spots.empty() && chance(50)) {
                const Spot& spot =
                    spots[static_cast<std::size_t>(pick(0, static_cast<int>(spots.size()) - 1))];
                x = spot.x + pick(-8, 8);
                y = spot.y + pick(-6, 6);
            } else {
                // Mostly inside the window, now and then a little outside it.
                x = pick(-20, win.width + 19);
                y = pick(-20, win.height + 19);
            }
        } while (near_close_mark(x, y));
        const int button = chance(85) ? 1 : pick(2, 3);
        args.insert(args.end(), {"mousemove", std::to_string(win.x + x), std::to_string(win.y + y),
                                 "click", std::to_string(button)});
        ++events_;
    }

    std::string key(double game_keys) {
        const auto& keys = std::uniform_real_distribution<double>(0, 1)(random_) < game_keys
                               ? kGameKeys
                               : kOtherKeys;
        return keys[static_cast<std::size_t>(pick(0, static_cast<int>(keys.size()) - 1))];
    }

    void run(const std::vector<std::string>& args) {
        std::string line = "xdotool";
        for (const auto& a : args) {
            line += " " + a;
        }
        log_line(line);
        x_.xdotool(args);
    }

    const XServer& x_;
    std::mt19937 random_;
    std::ofstream log_;
    Clock::time_point start_;
    long events_ = 0;
};

TEST(MonkeySoak, RandomInputOverMenuAndGameThenTheCloseMark) {
    const auto total = std::chrono::seconds(std::max(10L, env_number("TESSARIN_SOAK_SECONDS", 25)));
    const auto seed = static_cast<std::uint32_t>(env_number("TESSARIN_SOAK_SEED", 20261215));
    // Resident memory is taken as the base once the game has run for this long.
    const auto warm_up =
        std::clamp<Clock::duration>(total / 4, std::chrono::seconds(5), std::chrono::seconds(60));
    const auto menu_time = std::min<Clock::duration>(total / 6, std::chrono::seconds(4));

    XServer x;
    Program program(&x);
    const std::string log_path = (program.dir() / "monkey.log").string();
    std::printf("monkey soak: %lld s, seed %u, log %s\n", static_cast<long long>(total.count()),
                seed, log_path.c_str());
    Monkey monkey(x, seed, log_path);
    const unsigned long other = x.create_window(0, 0, 100, 80);
    const auto start = Clock::now();
    const auto alive = [&] {
        const bool running = program.process().running();
        if (!running) {
            monkey.log_line("the program has ended");
        }
        return running;
    };

    // The start menu: clicks and keys all over it, names typed, until Start happens to be hit
    // or the menu's share of the time is over.
    const auto menu = wait_for_menu(x);
    ASSERT_TRUE(menu) << "the start menu did not show";
    const bool under_sanitizer = sanitized(program.process().pid());
    while (Clock::now() - start < menu_time && !x.find_window(kGameW, kGameH)) {
        monkey.batch(*menu, kMenuSpots, 0.3);
        if (monkey.chance(20)) {
            monkey.type_name();
        }
        ASSERT_TRUE(alive()) << "the program died in the start menu; log " << log_path;
    }
    std::optional<WindowGeometry> game = x.find_window(kGameW, kGameH);
    if (!game) {
        monkey.log_line("menu: choose and Start");
        if (!shows(x.grab(), *menu, 362, 370, kGreen)) {
            // Whichever of "1" and "2" is still offered.
            x.click(menu->x + 320, menu->y + 264);
            x.click(menu->x + 344, menu->y + 264);
        }
        ASSERT_TRUE(wait_until([&] { return shows(x.grab(), *menu, 362, 370, kGreen); }));
        x.click(menu->x + 388, menu->y + 378);
        game = wait_for_window(x, kGameW, kGameH);
    }
    ASSERT_TRUE(game) << "the game screen did not show; log " << log_path;
    ASSERT_TRUE(wait_until([&] { return read_board(x.grab(), *game).pointer_c != 0; }));

    // The game: mostly its own keys, clicks everywhere but on the close mark, now and then
    // another window in front.
    const auto game_start = Clock::now();
    std::optional<long> warm_rss;
    long warm_events = 0;
    long peak_rss = 0;
    auto next_sample = game_start;
    const std::vector<Spot> spots = game_spots();
    while (Clock::now() - start < total) {
        monkey.batch(*game, spots, 0.8);
        if (monkey.chance(4)) {
            monkey.focus_away(other, game->id);
        }
        ASSERT_TRUE(alive()) << "the program died in the game; log " << log_path;
        const auto now = Clock::now();
        if (now >= next_sample) {
            const auto rss = resident_kib(program.process().pid());
            ASSERT_TRUE(rss.has_value());
            peak_rss = std::max(peak_rss, *rss);
            monkey.log_line("rss " + std::to_string(*rss) + " KiB, events " +
                            std::to_string(monkey.events()));
            if (!warm_rss && now - game_start >= warm_up) {
                warm_rss = rss;
                warm_events = monkey.events();
            }
            next_sample = now + std::chrono::seconds(2);
        }
    }
    ASSERT_TRUE(warm_rss.has_value()) << "the run was too short to warm up";

    // The end: the game has the focus again and settles, then the close mark.
    x.focus_window(game->id);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(alive()) << "log " << log_path;
    const auto end_rss = resident_kib(program.process().pid());
    ASSERT_TRUE(end_rss.has_value());
    monkey.log_line("rss " + std::to_string(*end_rss) + " KiB at the end; close mark");
    EXPECT_EQ(click_close_mark(x, *game, program), 0) << "log " << log_path;
    EXPECT_TRUE(program.stderr_text().empty()) << program.stderr_text();

    const double growth = (static_cast<double>(*end_rss) - static_cast<double>(*warm_rss)) /
                          static_cast<double>(*warm_rss);
    if (under_sanitizer) {
        std::printf("monkey soak: sanitized program, resident memory not bounded\n");
    } else {
        EXPECT_LE(std::abs(growth), 0.10) << "resident memory went from " << *warm_rss << " KiB to "
                                          << *end_rss << " KiB; log " << log_path;
    }
    std::printf(
        "monkey soak: %ld ms, %ld input events (%ld after warm-up), rss %ld KiB after "
        "warm-up of %lld s, %ld KiB at the end, peak %ld KiB\n",
        monkey.elapsed_ms(), monkey.events(), monkey.events() - warm_events, *warm_rss,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(warm_up).count()),
        *end_rss, peak_rss);
}

} // namespace
} // namespace tessarin::e2e
