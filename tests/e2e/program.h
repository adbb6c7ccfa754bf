// The program under test as the fault tests start it, and what they read off its windows.
#pragma once

#include "tests/e2e/harness.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::e2e {

// The whole of a text file; empty when it cannot be read.
std::string read_text(const std::filesystem::path& file);

inline constexpr int kMenuW = 638;
inline constexpr int kMenuH = 476;
inline constexpr int kGameW = 800;
inline constexpr int kGameH = 600;

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kGreen{0, 128, 0};

struct ProgramOptions {
    // The binary to start; the build's program when empty.
    std::filesystem::path binary;
    // A stand-in browser launcher (xdg-open) on PATH that records the address it is given.
    // Without it PATH holds only an empty folder, so no launcher is found.
    bool launcher = true;
    std::map<std::string, std::string> env; // added to the server's environment
    std::vector<std::string> unset;         // left out of the environment
    std::vector<std::string> args;          // the program's arguments
    // A program that runs the binary, its arguments first ("wine" for the Windows program).
    std::vector<std::string> runner;
};

// One run of the program with its own folder (launcher, standard output and error) under the
// tests' output folder. The process is killed when the object goes, if it still runs.
class Program {
public:
    // `x` may be null: the program then gets no display of its own.
    Program(const XServer* x, ProgramOptions options = {});

    Process& process() { return *process_; }
    const std::filesystem::path& dir() const { return dir_; }
    std::string stderr_text() const;
    std::string opened() const; // the addresses the stand-in launcher was given

    // A fresh folder under the tests' output folder, for files a test prepares.
    static std::filesystem::path scratch_dir(const std::string& name);
    // The build's program and its data folder.
    static std::filesystem::path built_binary();
    static std::filesystem::path built_data();

private:
    std::filesystem::path dir_;
    std::optional<Process> process_;
};

std::optional<WindowGeometry> wait_for_window(const XServer& x, int w, int h,
                                              std::chrono::milliseconds deadline = 10000ms);

// Whether the window's pixel at (x, y) of its client area has this colour.
bool shows(const Image& img, const WindowGeometry& win, int x, int y, Rgb colour);

// The start menu once it has drawn itself.
std::optional<WindowGeometry> wait_for_menu(const XServer& x);

// From the drawn start menu: chooses one or two players and clicks Start; the game screen
// once its board shows a pointer.
std::optional<WindowGeometry> start_game(const XServer& x, const WindowGeometry& menu, int players);

// The board as seen on the game screen.
struct Board {
    bool empty[9][9] = {};
    int pointer_c = 0;
    int pointer_r = 0;
    int empties = 0;
    friend bool operator==(const Board&, const Board&) = default;
};
Board read_board(const Image& img, const WindowGeometry& game);

// Whether the pointer's ring shows around cell (c, r), read from three pixels of the screen
// rather than a whole screenshot.
bool ring_at(const XServer& x, const WindowGeometry& game, int c, int r);

// The board once the game has seen every key sent before the call: the window shows three
// new frames after the call. Frames come from ticks one after the other, so the last of them
// comes from a tick that began after the call and read the keys as they are now. The pointer
// pulses, so a running game shows a new frame every few ticks. nullopt when the window stops
// changing.
std::optional<Board> settled_board(const XServer& x, const WindowGeometry& game);

// How many moves in direction (dc, dr) bring the pointer from (from_c, from_r) to
// (to_c, to_r) on this board, passing over empty cells and wrapping at the edges; -1 when it
// never gets there.
int moves_between(const Board& b, int from_c, int from_r, int to_c, int to_r, int dc, int dr);

// Holds `key` (Right, Left, Down or Up) until the screen shows the pointer elsewhere in its
// line, then lets go. A held key moves the pointer at once and again every 15 ticks, so on a
// slow machine it may have gone a cell or two further by then; the board returned is the
// settled one after the release. nullopt when the pointer did not move.
std::optional<Board> step_pointer(const XServer& x, const WindowGeometry& game,
                                  const std::string& key);

// Steps the pointer along its line from the settled board `from` until it stands on (c, r):
// player 1's keys when (c, r) lies in the pointer's row, player 2's when in its column, the
// shorter way round. The settled board there; nullopt when the pointer does not get there.
std::optional<Board> steer_to(const XServer& x, const WindowGeometry& game, const Board& from,
                              int c, int r);

// Holds Enter until the board shows the pointer's cell empty, then lets go; the settled board
// after the release, nullopt when the stone was not taken.
std::optional<Board> take_stone(const XServer& x, const WindowGeometry& game);

// Where the close mark is clicked (window coordinates), and whether a point lies on the
// close mark's box, which a random click must avoid.
inline constexpr int kCloseX = 785;
inline constexpr int kCloseY = 15;
inline bool near_close_mark(int x, int y) {
    return x >= 770 && y <= 30;
}

// Clicks the game screen's close mark; the program's exit status once it has ended within
// `deadline`, nullopt when it goes on.
std::optional<int> click_close_mark(const XServer& x, const WindowGeometry& game, Program& program,
                                    std::chrono::milliseconds deadline = 5000ms);

} // namespace tessarin::e2e
