#include "tests/e2e/harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tessarin::e2e {

bool wait_until(const std::function<bool()>& ready, std::chrono::milliseconds deadline,
                std::chrono::milliseconds poll) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (true) {
        if (ready()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(poll);
    }
}

namespace {

// A window can vanish between listing it and asking about it (a program closing a box, ending);
// Xlib's default handler would end the whole test process on that error.
XErrorHandler default_x_error_handler = nullptr;

int ignore_vanished_windows(Display* dpy, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable ||
        error->error_code == BadMatch) {
        return 0;
    }
    return default_x_error_handler != nullptr ? default_x_error_handler(dpy, error) : 0;
}

std::vector<std::string> merged_environment(const std::map<std::string, std::string>& env,
                                            const std::vector<std::string>& unset) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos) {
            all[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    for (const auto& key : unset) {
        all.erase(key);
    }
    for (const auto& [key, value] : env) {
        all[key] = value;
    }
    std::vector<std::string> out;
    for (const auto& [key, value] : all) {
        out.push_back(key + "=" + value);
    }
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

int decode_status(int raw) {
    if (WIFEXITED(raw)) {
        return WEXITSTATUS(raw);
    }
    if (WIFSIGNALED(raw)) {
        return 128 + WTERMSIG(raw);
    }
    return -1;
}

} // namespace

Process::Process(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& env, const std::string& stdout_path,
                 const std::string& stderr_path, int pass_as_fd3,
                 const std::vector<std::string>& unset) {
    std::vector<std::string> args = argv;
    std::vector<std::string> envs = merged_environment(env, unset);
    auto argp = pointers(args);
    auto envp = pointers(envs);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!stdout_path.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (!stderr_path.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (pass_as_fd3 >= 0) {
        posix_spawn_file_actions_adddup2(&actions, pass_as_fd3, 3);
    }
    const int rc = posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
}

Process::~Process() {
    if (running()) {
        kill_now();
    }
}

bool Process::running() {
    if (status_) {
        return false;
    }
    int raw = 0;
    const pid_t r = waitpid(pid_, &raw, WNOHANG);
    if (r == pid_) {
        status_ = decode_status(raw);
        return false;
    }
    return r == 0;
}

std::optional<int> Process::wait_for_exit(std::chrono::milliseconds deadline) {
    wait_until([this] { return !running(); }, deadline);
    return status_;
}

void Process::kill_now() {
    if (!running()) {
        return;
    }
    ::kill(pid_, SIGKILL);
    int raw = 0;
    if (waitpid(pid_, &raw, 0) == pid_) {
        status_ = decode_status(raw);
    }
}

int run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
        std::string* out) {
    char path[] = "/tmp/tessarin-e2e-out-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        throw std::runtime_error("cannot create a temporary file");
    }
    close(fd);
    std::optional<int> status;
    {
        Process p(argv, env, path);
        status = p.wait_for_exit(30000ms);
    }
    if (out != nullptr) {
        std::ifstream in(path);
        std::stringstream buffer;
        buffer << in.rdbuf();
        *out = buffer.str();
    }
    unlink(path);
    return status.value_or(-1);
}

std::optional<long> resident_kib(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return std::nullopt;
}

int Image::differing(const Image& other, int x, int y, int w, int h) const {
    int n = 0;
    for (int yy = y; yy < y + h; ++yy) {
        for (int xx = x; xx < x + w; ++xx) {
            if (!(at(xx, yy) == other.at(xx, yy))) {
                ++n;
            }
        }
    }
    return n;
}

int Image::count(int x, int y, int w, int h, Rgb colour) const {
    int n = 0;
    for (int yy = y; yy < y + h; ++yy) {
        for (int xx = x; xx < x + w; ++xx) {
            if (at(xx, yy) == colour) {
                ++n;
            }
        }
    }
    return n;
}

XServer::XServer(int width, int height) {
    // Xvfb picks a free display number itself and writes it to the pipe.
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("cannot create a pipe");
    }
    // Only the server's built-in core fonts, as on a desktop that serves none (XWayland,
    // minimal sessions): whatever needs X core fonts fails here as it would there, even on a
    // machine that has font packages for the X server installed.
    server_.emplace(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                 std::to_string(width) + "x" + std::to_string(height) + "x24",
                                 "-nolisten", "tcp", "-noreset", "-fp", "built-ins"},
        std::map<std::string, std::string>{}, "/dev/null", "/dev/null", fds[1]);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    display_ = ":" + number;
    wait_until(
        [&] {
            connection_ = XOpenDisplay(display_.c_str());
            return connection_ != nullptr;
        },
        10000ms);
    if (!connection_) {
        throw std::runtime_error("cannot connect to Xvfb on " + display_);
    }
    const XErrorHandler before = XSetErrorHandler(ignore_vanished_windows);
    if (before != ignore_vanished_windows) {
        default_x_error_handler = before;
    }
}

XServer::~XServer() {
    if (connection_) {
        XCloseDisplay(static_cast<Display*>(connection_));
    }
}

std::map<std::string, std::string> XServer::env() const {
    return {{"DISPLAY", display_}, {"LC_ALL", "C.UTF-8"}};
}

int XServer::width() const {
    auto* dpy = static_cast<Display*>(connection_);
    return DisplayWidth(dpy, DefaultScreen(dpy));
}

int XServer::height() const {
    auto* dpy = static_cast<Display*>(connection_);
    return DisplayHeight(dpy, DefaultScreen(dpy));
}

Image XServer::grab() const {
    return grab(0, 0, width(), height());
}

Image XServer::grab(int left, int top, int width, int height) const {
    auto* dpy = static_cast<Display*>(connection_);
    const Window root = DefaultRootWindow(dpy);
    const int x0 = std::max(0, left);
    const int y0 = std::max(0, top);
    const int x1 = std::min(this->width(), left + width);
    const int y1 = std::min(this->height(), top + height);
    if (x1 <= x0 || y1 <= y0) {
        return {};
    }
    XImage* img = XGetImage(dpy, root, x0, y0, static_cast<unsigned>(x1 - x0),
                            static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (img == nullptr) {
        throw std::runtime_error("XGetImage failed");
    }
    Image out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.pixels.resize(static_cast<std::size_t>(out.width * out.height));
    // The server's usual 24-bit layout is read byte by byte (blue, green, red, pad), a good deal
    // faster than one XGetPixel call per pixel; a grab costs less of a loaded machine's time.
    const bool bgrx = img->bits_per_pixel == 32 && img->byte_order == LSBFirst &&
                      img->red_mask == 0xFF0000 && img->green_mask == 0xFF00 &&
                      img->blue_mask == 0xFF;
    for (int y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(img->data) +
                          static_cast<std::ptrdiff_t>(y) * img->bytes_per_line;
        for (int x = 0; x < out.width; ++x) {
            if (bgrx) {
                const std::uint8_t* px = row + static_cast<std::ptrdiff_t>(x) * 4;
                out.pixels[static_cast<std::size_t>(y * out.width + x)] = {px[2], px[1], px[0]};
                continue;
            }
            const unsigned long p = XGetPixel(img, x, y);
            out.pixels[static_cast<std::size_t>(y * out.width + x)] = {
                static_cast<std::uint8_t>((p >> 16) & 0xFF),
                static_cast<std::uint8_t>((p >> 8) & 0xFF), static_cast<std::uint8_t>(p & 0xFF)};
        }
    }
    XDestroyImage(img);
    return out;
}

Rgb XServer::pixel(int x, int y) const {
    auto* dpy = static_cast<Display*>(connection_);
    XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
    if (img == nullptr) {
        throw std::runtime_error("XGetImage failed");
    }
    const unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return {static_cast<std::uint8_t>((p >> 16) & 0xFF), static_cast<std::uint8_t>((p >> 8) & 0xFF),
            static_cast<std::uint8_t>(p & 0xFF)};
}

void XServer::save_png(const std::string& path) const {
    run({"import", "-display", display_, "-window", "root", path}, env());
}

namespace {

std::string window_name(Display* dpy, Window w) {
    const Atom net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(dpy, w, net_wm_name, 0, 1024, False, utf8, &type, &format, &items, &rest,
                           &data) == Success &&
        data != nullptr) {
        name.assign(reinterpret_cast<char*>(data), items);
        XFree(data);
        return name;
    }
    char* plain = nullptr;
    if (XFetchName(dpy, w, &plain) && plain != nullptr) {
        name = plain;
        XFree(plain);
    }
    return name;
}

} // namespace

std::vector<WindowGeometry> XServer::mapped_windows() const {
    auto* dpy = static_cast<Display*>(connection_);
    XSync(dpy, False);
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    std::vector<WindowGeometry> out;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root_return, &parent, &children, &n)) {
        return out;
    }
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes attrs{};
        if (!XGetWindowAttributes(dpy, children[i], &attrs) || attrs.map_state != IsViewable) {
            continue;
        }
        int sx = 0;
        int sy = 0;
        Window child = 0;
        XTranslateCoordinates(dpy, children[i], DefaultRootWindow(dpy), 0, 0, &sx, &sy, &child);
        out.push_back({children[i], sx, sy, attrs.width, attrs.height});
    }
    if (children) {
        XFree(children);
    }
    return out;
}

std::optional<WindowGeometry> XServer::find_window(const std::string& name) const {
    auto* dpy = static_cast<Display*>(connection_);
    for (const auto& w : mapped_windows()) {
        if (window_name(dpy, w.id) == name) {
            return w;
        }
    }
    return std::nullopt;
}

std::optional<WindowGeometry> XServer::find_window(int width, int height) const {
    for (const auto& w : mapped_windows()) {
        if (w.width == width && w.height == height) {
            return w;
        }
    }
    return std::nullopt;
}

unsigned long XServer::create_window(int x, int y, int width, int height) {
    auto* dpy = static_cast<Display*>(connection_);
    const int screen = DefaultScreen(dpy);
    const Window w = XCreateSimpleWindow(
        dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, BlackPixel(dpy, screen), WhitePixel(dpy, screen));
    XMapWindow(dpy, w);
    XSync(dpy, False);
    // Mapping is asynchronous: the window can only take the focus once it is viewable.
    wait_until(
        [&] {
            XWindowAttributes attrs{};
            return XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state == IsViewable;
        },
        5000ms);
    return w;
}

void XServer::focus_window(unsigned long id) const {
    auto* dpy = static_cast<Display*>(connection_);
    XSetInputFocus(dpy, id, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
}

unsigned long XServer::focused_window() const {
    auto* dpy = static_cast<Display*>(connection_);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    return focus;
}

int XServer::xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, env());
}

void XServer::key_down(const std::string& key) const {
    xdotool({"keydown", key});
}
void XServer::key_up(const std::string& key) const {
    xdotool({"keyup", key});
}

void XServer::click(int screen_x, int screen_y) const {
    xdotool({"mousemove", std::to_string(screen_x), std::to_string(screen_y), "click", "1"});
}

namespace {

std::vector<char32_t> code_points(const std::string& utf8) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k) {
            c = (c << 6) |
                (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        }
        out.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// X's keysym for a character: Latin-1 characters are their own code, all others carry the
// Unicode flag.
KeySym keysym_of(char32_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) {
        return c;
    }
    return 0x01000000 | c;
}

struct Stroke {
    KeyCode code = 0;
    bool shift = false;
};

// The key that types `sym`, with or without Shift. A character that no key types gets a key
// of its own on the server's map, a keycode that had no symbols, and keeps it.
Stroke stroke_for(Display* dpy, KeySym sym) {
    int low = 0;
    int high = 0;
    XDisplayKeycodes(dpy, &low, &high);
    int per_code = 0;
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(low), high - low + 1, &per_code);
    Stroke found;
    int spare = 0;
    for (int code = low; code <= high && found.code == 0; ++code) {
        const KeySym* syms = map + static_cast<std::ptrdiff_t>((code - low) * per_code);
        if (syms[0] == sym || (per_code > 1 && syms[1] == sym)) {
            found = {static_cast<KeyCode>(code), syms[0] != sym};
        }
        if (std::all_of(syms, syms + per_code, [](KeySym s) { return s == NoSymbol; })) {
            spare = code; // the highest unused keycode
        }
    }
    XFree(map);
    if (found.code != 0 || spare == 0) {
        return found;
    }
    KeySym lower = 0;
    KeySym upper = 0;
    XConvertCase(sym, &lower, &upper);
    KeySym pair[2] = {lower, upper};
    XChangeKeyboardMapping(dpy, spare, 2, pair, 1);
    XSync(dpy, False);
    return {static_cast<KeyCode>(spare), sym != lower};
}

} // namespace

void XServer::type(const std::string& utf8) const {
    // Every character has its key on the map before the first one goes down, and keeps it,
    // as on a player's keyboard. (A keycode remapped for one key and mapped back at once, as
    // xdotool types what the map lacks, races with the program, which looks the key up in
    // the map as it is when it gets to the event.)
    auto* dpy = static_cast<Display*>(connection_);
    std::vector<Stroke> strokes;
    for (const char32_t c : code_points(utf8)) {
        strokes.push_back(stroke_for(dpy, keysym_of(c)));
        if (strokes.back().code == 0) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
            throw std::runtime_error(std::string("no free keycode left to type ") + name);
        }
    }
    const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    for (const Stroke& stroke : strokes) {
        if (stroke.shift) {
            XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
        }
        XTestFakeKeyEvent(dpy, stroke.code, True, CurrentTime);
        XTestFakeKeyEvent(dpy, stroke.code, False, CurrentTime);
        if (stroke.shift) {
            XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
        }
        XSync(dpy, False);
        std::this_thread::sleep_for(20ms); // a fast typist's pace
    }
}

void XServer::fake_key(const std::string& key, bool down) const {
    auto* dpy = static_cast<Display*>(connection_);
    const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(key.c_str()));
    XTestFakeKeyEvent(dpy, code, down ? True : False, CurrentTime);
    XSync(dpy, False);
}

} // namespace tessarin::e2e
