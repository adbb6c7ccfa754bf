// Time from a key going down to the frame that shows it, in the real program under a private
// Xvfb (60 Hz pacing, as the program paces itself where the display reports no refresh rate):
//
//   tessarin_latency_probe [presses] [--program <tessarin>] [--runner <program>]...
//
// 100 presses of each kind unless told; the build's program unless another is given (an
// earlier build, for figures before and after a change). A runner goes before the program,
// each --runner one word: `--runner bash --runner scripts/windows/wine-run.sh --program
// <unpacked zip>/tessarin.exe` measures the Windows program under Wine.
//
// Game: two players; player 1's Right and Left go down by turns through XTest at random
// moments against the pacing grid (400 ms, past the cool-down of 15 ticks, plus a random part
// of one refresh period), and the time until the screen shows the pointer's ring on another cell of
// its row is taken. The key goes up as soon as the move shows.
// Menu: "1", then in the name field "m" goes down at random moments in the same way; the time
// until the field shows ink right of where its text and caret ended. A backspace (not timed)
// takes the letter away again before the next one.
//
// Reports the median, the 90th percentile and the slowest press, in milliseconds. The screen
// is read a few pixels at a time, every quarter of a millisecond.

#include "tests/e2e/program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tessarin::e2e;
using Clock = std::chrono::steady_clock;

constexpr auto kPeriod = std::chrono::microseconds(16'667);
constexpr auto kPoll = std::chrono::microseconds(250);
constexpr auto kGiveUp = std::chrono::seconds(2);

struct Figures {
    std::vector<double> ms;
    int missed = 0;
};

void report(const char* what, Figures figures) {
    std::vector<double>& ms = figures.ms;
    if (ms.empty()) {
        std::printf("%-32s no press was seen (%d missed)\n", what, figures.missed);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))];
    };
    std::printf("%-32s %3zu presses: median %5.1f ms, 90%% %5.1f ms, slowest %5.1f ms, "
                "fastest %5.1f ms%s\n",
                what, ms.size(), at(0.5), at(0.9), ms.back(), ms.front(),
                figures.missed > 0 ? (" (" + std::to_string(figures.missed) + " missed)").c_str()
                                   : "");
}

// A random moment against the pacing grid: the given pause plus up to one refresh period.
void pause_randomly(std::mt19937& random, std::chrono::milliseconds pause) {
    std::uniform_int_distribution<long> part(0, kPeriod.count() - 1);
    std::this_thread::sleep_for(pause + std::chrono::microseconds(part(random)));
}

// Polls `seen` until it holds; the milliseconds from `start`, or a negative number.
template <typename Seen>
double time_until(Clock::time_point start, Seen&& seen) {
    while (Clock::now() - start < kGiveUp) {
        if (seen()) {
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        std::this_thread::sleep_for(kPoll);
    }
    return -1;
}

bool ring_colour(Rgb p) {
    return p.r == 255 && p.g == 255 && p.b >= 24;
}

Figures probe_game(const XServer& x, const WindowGeometry& menu, int presses,
                   std::mt19937& random) {
    Figures figures;
    const auto game = start_game(x, menu, 2);
    if (!game) {
        std::fprintf(stderr, "the game did not start\n");
        return figures;
    }
    for (int i = 0; i < presses; ++i) {
        const auto board = settled_board(x, *game);
        if (!board) {
            std::fprintf(stderr, "the game screen stopped changing\n");
            break;
        }
        const int from = board->pointer_c;
        const int row_y = game->y + board->pointer_r * 60 + 30;
        // The ring's left and right edge on the pointer's row, one strip of pixels per look.
        const auto moved = [&] {
            const Image strip = x.grab(game->x, row_y, 600, 1);
            for (int c = 1; c <= 8; ++c) {
                if (c != from && ring_colour(strip.at(c * 60 + 1, 0)) &&
                    ring_colour(strip.at(c * 60 + 58, 0))) {
                    return true;
                }
            }
            return false;
        };
        const std::string key = i % 2 == 0 ? "Right" : "Left";
        // Well past the cool-down of 15 ticks (250 ms), which a stalled tick or two under load
        // would stretch: a press while it runs waits for it, which is no latency.
        pause_randomly(random, std::chrono::milliseconds(400));
        const Clock::time_point down = Clock::now();
        x.fake_key(key, true);
        const double ms = time_until(down, moved);
        x.fake_key(key, false);
        if (ms < 0) {
            ++figures.missed;
        } else {
            figures.ms.push_back(ms);
        }
    }
    return figures;
}

// Name 1's field in the menu.
constexpr int kFieldX = 300;
constexpr int kFieldY = 280;
constexpr int kFieldW = 121;
constexpr int kFieldH = 17;

// The rightmost column of the name field that shows ink (text or caret, white on green), -1
// for none.
int rightmost_ink(const XServer& x, const WindowGeometry& menu) {
    const Image field = x.grab(menu.x + kFieldX, menu.y + kFieldY, kFieldW, kFieldH);
    for (int col = kFieldW - 1; col >= 0; --col) {
        for (int row = 0; row < kFieldH; ++row) {
            const Rgb p = field.at(col, row);
            if (p.r > 128 && p.b > 128) { // white on green
                return col;
            }
        }
    }
    return -1;
}

Figures probe_menu(const XServer& x, const WindowGeometry& menu, int presses,
                   std::mt19937& random) {
    Figures figures;
    x.click(menu.x + 320, menu.y + 264); // "1": name 1 comes with its text selected
    if (!wait_until([&] { return x.pixel(menu.x + 362, menu.y + 370) == kGreen; })) {
        std::fprintf(stderr, "the name field did not appear\n");
        return figures;
    }
    x.fake_key("End", true);
    x.fake_key("End", false);
    for (int i = 0; i < presses; ++i) {
        // Settled: the text as it was, the caret where it blinks (on or off).
        pause_randomly(random, std::chrono::milliseconds(250));
        const int before = rightmost_ink(x, menu);
        const Clock::time_point down = Clock::now();
        x.fake_key("m", true);
        // Beyond the caret's column (which may blink on meanwhile) lies only the new letter.
        const double ms = time_until(down, [&] { return rightmost_ink(x, menu) > before + 2; });
        x.fake_key("m", false);
        x.fake_key("BackSpace", true);
        x.fake_key("BackSpace", false);
        if (ms < 0) {
            ++figures.missed;
        } else {
            figures.ms.push_back(ms);
        }
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    int presses = 100;
    ProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--program" && i + 1 < argc) {
            options.binary = argv[++i];
        } else if (arg == "--runner" && i + 1 < argc) {
            options.runner.emplace_back(argv[++i]);
        } else {
            presses = std::max(1, std::atoi(arg.c_str()));
        }
    }
    std::mt19937 random(std::random_device{}());
    XServer x;
    Figures game;
    Figures menu;
    {
        Program program(&x, options);
        const auto shown = wait_for_menu(x);
        if (!shown) {
            std::fprintf(stderr, "no menu appeared\n");
            return 1;
        }
        menu = probe_menu(x, *shown, presses, random);
    }
    {
        Program program(&x, options);
        const auto shown = wait_for_menu(x);
        if (!shown) {
            std::fprintf(stderr, "no menu appeared\n");
            return 1;
        }
        game = probe_game(x, *shown, presses, random);
    }
    report("key to pointer (game screen)", game);
    report("key to caret (name field)", menu);
    return 0;
}
