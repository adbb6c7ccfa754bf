// A small harness for end-to-end tests: a private Xvfb server, the program under test as a
// child process, real input through xdotool, and screenshots read back from the X server.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::e2e {

using namespace std::chrono_literals;

// Polls `ready` until it holds or `deadline` has passed; true when it held.
bool wait_until(const std::function<bool()>& ready,
                std::chrono::milliseconds deadline = std::chrono::milliseconds(10000),
                std::chrono::milliseconds poll = std::chrono::milliseconds(20));

// A child process started without a shell. The destructor kills it if it still runs.
class Process {
public:
    // The child gets this process's environment without the variables named in `unset`, with
    // `env` added.
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& stdout_path = {}, const std::string& stderr_path = {},
            int pass_as_fd3 = -1, const std::vector<std::string>& unset = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    int pid() const { return pid_; }
    bool running();
    // The exit status (or 128 + signal) once the process has ended within `deadline`.
    std::optional<int> wait_for_exit(std::chrono::milliseconds deadline);
    void kill_now();

private:
    int pid_ = -1;
    std::optional<int> status_;
};

// The resident memory of a running process in KiB (VmRSS of /proc/PID/status); nullopt when
// the process is gone.
std::optional<long> resident_kib(int pid);

// Runs a command to its end and returns its exit status; standard output lands in `out`.
int run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
        std::string* out = nullptr);

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A screenshot in 8-bit RGB, row by row from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // How many pixels of the rectangle equal `colour`.
    int count(int x, int y, int w, int h, Rgb colour) const;
    // How many pixels of the rectangle differ between this image and `other` (same size).
    int differing(const Image& other, int x, int y, int w, int h) const;
};

struct WindowGeometry {
    unsigned long id = 0;
    int x = 0; // screen position of the client area
    int y = 0;
    int width = 0;
    int height = 0;
};

// A private Xvfb server (24 bits, 1024 x 768 unless given) on a free display number.
class XServer {
public:
    XServer() : XServer(1024, 768) {}
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return display_; }
    // The environment for a child that should talk to this server.
    std::map<std::string, std::string> env() const;

    Image grab() const;
    // A rectangle of the screen (clipped to it).
    Image grab(int left, int top, int width, int height) const;
    // The screen's size.
    int width() const;
    int height() const;
    // One pixel of the screen, cheaper than a whole screenshot.
    Rgb pixel(int x, int y) const;
    void save_png(const std::string& path) const;
    // The mapped top-level window whose name equals `name`, if any.
    std::optional<WindowGeometry> find_window(const std::string& name) const;
    // The mapped top-level window with this client size, if any.
    std::optional<WindowGeometry> find_window(int width, int height) const;
    // Every mapped top-level window (message boxes included).
    std::vector<WindowGeometry> mapped_windows() const;

    // A plain window of the test's own, mapped at once; it can take the input focus away
    // from the program. Destroyed with the server connection.
    unsigned long create_window(int x, int y, int width, int height);
    // Moves the input focus to this window (without a window manager nothing else does).
    void focus_window(unsigned long id) const;
    // The window that has the input focus (0 for none, 1 for PointerRoot).
    unsigned long focused_window() const;

    // xdotool with the given arguments against this server; its exit status.
    int xdotool(const std::vector<std::string>& args) const;
    void key_down(const std::string& key) const;
    void key_up(const std::string& key) const;
    void click(int screen_x, int screen_y) const;
    // Types the text key by key (Shift where a character needs it). Characters that no key
    // types get keys of their own on the server's map first, and keep them.
    void type(const std::string& utf8) const;
    // One key (by its X name: "Right", "Return") down or up at once through XTest, without
    // starting a process; returns once the server has it.
    void fake_key(const std::string& key, bool down) const;

private:
    std::string display_;
    std::optional<Process> server_;
    void* connection_ = nullptr; // Display*
};

} // namespace tessarin::e2e
