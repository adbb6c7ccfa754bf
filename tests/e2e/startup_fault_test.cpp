// Start-up on a machine that lacks what the game needs: no display, a picture missing or
// damaged in the installed data, no font. Each time the program says what is wrong on one line
// of standard error and ends with a non-zero status instead of hanging or crashing; once a
// display is open it shows the message in its error box too and ends when that is closed.

#include "tests/e2e/error_box_probe.h"
#include "tests/e2e/program.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace tessarin::e2e {
namespace {

namespace fs = std::filesystem;

// A start-up fault shows at once; the deadline only keeps a hang from blocking the suite.
constexpr auto kExitDeadline = 10000ms;

struct Ending {
    std::optional<int> status;
    std::chrono::milliseconds took{};
    std::string stderr_text;
};

Ending run_to_end(const XServer* x, ProgramOptions options) {
    const auto start = std::chrono::steady_clock::now();
    Program program(x, std::move(options));
    Ending out;
    out.status = program.process().wait_for_exit(kExitDeadline);
    out.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    out.stderr_text = program.stderr_text();
    return out;
}

// The message as one line: text, then a single newline at the end.
void expect_one_line(const std::string& text) {
    EXPECT_FALSE(text.empty()) << "nothing on standard error";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_TRUE(text.ends_with('\n')) << text;
}

// No window system to talk to, in a login session (its runtime folder exists): not started
// from a desktop at all, or with an address left over from one that has gone.
TEST(StartupFaults, WithoutADisplayOneClearLineAndAFailingExitAtOnce) {
    struct Case {
        std::string what;
        std::map<std::string, std::string> env;
        std::vector<std::string> named; // what the line must mention
    };
    const Case cases[] = {
        {"no desktop", {}, {"DISPLAY is not set", "WAYLAND_DISPLAY is not set"}},
        {"X server gone", {{"DISPLAY", ":4094"}}, {"DISPLAY=:4094 does not answer"}},
        {"Wayland compositor gone",
         {{"WAYLAND_DISPLAY", "tessarin-gone-0"}},
         {"WAYLAND_DISPLAY=tessarin-gone-0 does not answer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramOptions options;
        options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_SESSION_TYPE"};
        options.env = c.env;
        const fs::path runtime = Program::scratch_dir("runtime");
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        options.env["XDG_RUNTIME_DIR"] = runtime.string();
        const Ending end = run_to_end(nullptr, options);
        ASSERT_TRUE(end.status.has_value()) << "the program hangs without a display";
        EXPECT_NE(*end.status, 0);
        EXPECT_LT(*end.status, 128) << "ended by a signal";
        expect_one_line(end.stderr_text);
        EXPECT_TRUE(end.stderr_text.starts_with("tessarin: no display found")) << end.stderr_text;
        for (const auto& part : c.named) {
            EXPECT_NE(end.stderr_text.find(part), std::string::npos) << end.stderr_text;
        }
        std::printf("%s: exit status %d after %lld ms\n", c.what.c_str(), *end.status,
                    static_cast<long long>(end.took.count()));
    }
}

// An installation like a package's: <prefix>/bin/tessarin and <prefix>/share/tessarin with a
// copy of the build's data, damaged by `damage`.
fs::path install_copy(const std::string& name, const std::function<void(const fs::path&)>& damage) {
    const fs::path prefix = Program::scratch_dir(name);
    fs::create_directories(prefix / "bin");
    fs::copy_file(Program::built_binary(), prefix / "bin" / "tessarin");
    const fs::path data = prefix / "share" / "tessarin";
    fs::create_directories(data);
    fs::copy(Program::built_data() / "pictures", data / "pictures", fs::copy_options::recursive);
    fs::copy_file(Program::built_data() / "about.html", data / "about.html");
    damage(data / "pictures");
    return prefix / "bin" / "tessarin";
}

void remove_file(const fs::path& file) {
    ASSERT_TRUE(fs::remove(file)) << file;
}

void truncate_file(const fs::path& file) {
    ASSERT_TRUE(fs::exists(file)) << file;
    fs::resize_file(file, 40);
}

// Drops the table line of the picture with this name.
void unlist(const fs::path& pictures, const std::string& name) {
    std::ifstream in(pictures / "pictures.txt");
    std::string kept;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with(name + " ")) {
            kept += line + "\n";
        }
    }
    in.close();
    std::ofstream(pictures / "pictures.txt") << kept;
}

TEST(StartupFaults, AMissingOrDamagedPictureIsNamedAndTheProgramEnds) {
    struct Case {
        std::string what;
        std::function<void(const fs::path&)> damage;
        std::string named; // must appear in the message
    };
    const Case cases[] = {
        {"pointer missing", [](const fs::path& p) { remove_file(p / "zeiger.bmp"); }, "zeiger.bmp"},
        {"background missing", [](const fs::path& p) { remove_file(p / "metall.bmp"); },
         "metall.bmp"},
        {"stone -7 cut short", [](const fs::path& p) { truncate_file(p / "stone_m7.bmp"); },
         "stone_m7.bmp"},
        {"empty cell not listed", [](const fs::path& p) { unlist(p, "leer"); }, "'leer'"},
        {"stone -7 not listed", [](const fs::path& p) { unlist(p, "-7"); }, "'-7'"},
        {"pointer with one frame instead of four",
         [](const fs::path& p) {
             fs::copy_file(p / "leer.bmp", p / "zeiger.bmp", fs::copy_options::overwrite_existing);
         },
         "'zeiger'"},
        {"title picture missing", [](const fs::path& p) { remove_file(p / "title.bmp"); },
         "title.bmp"},
        {"title picture cut short", [](const fs::path& p) { truncate_file(p / "title.bmp"); },
         "title.bmp"},
        {"icon missing", [](const fs::path& p) { remove_file(p / "icon32.bmp"); }, "icon32.bmp"},
    };
    XServer x;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path binary = install_copy("install", c.damage);
        ProgramOptions options;
        options.binary = binary;
        Program program(&x, options);

        // A player who started the game from the desktop sees why it ends.
        const auto box = wait_for_error_box(x);
        ASSERT_TRUE(box.has_value()) << "no error box\n" << program.stderr_text();
        EXPECT_EQ(x.find_window("Tessarin").value_or(WindowGeometry{}).id, box->id);
        const BoxLook look = look_of(x.grab(), *box);
        EXPECT_GT(look.ink, 300) << "no text in the box";
        EXPECT_TRUE(program.process().running()) << "the program waits for the box";
        EXPECT_NE(program.stderr_text().find(c.named), std::string::npos)
            << "the line is written before the box shows: " << program.stderr_text();

        EXPECT_EQ(x.focused_window(), box->id) << "the box has the keyboard focus";
        ASSERT_TRUE(dismiss_with_return(x, *box)) << "the error box does not close";
        const auto status = program.process().wait_for_exit(kExitDeadline);
        ASSERT_TRUE(status.has_value()) << "the program goes on after the box";
        EXPECT_EQ(*status, 1);
        const std::string text = program.stderr_text();
        expect_one_line(text);
        EXPECT_TRUE(text.starts_with("tessarin: ")) << text;
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
        EXPECT_TRUE(x.mapped_windows().empty()) << "a window is left behind";
        fs::remove_all(binary.parent_path().parent_path());
    }
}

TEST(StartupFaults, WithoutAnyFontTheFontIsNamedAndTheProgramEnds) {
    const fs::path dir = Program::scratch_dir("no-fonts");
    fs::create_directories(dir / "empty");
    std::ofstream(dir / "fonts.conf")
        << "<?xml version=\"1.0\"?>\n"
        << "<fontconfig>\n"
        << "  <dir>" << (dir / "empty").string() << "</dir>\n"
        << "  <cachedir>" << (dir / "cache").string() << "</cachedir>\n"
        << "</fontconfig>\n";
    XServer x;
    ProgramOptions options;
    options.env["FONTCONFIG_FILE"] = (dir / "fonts.conf").string();
    const Ending end = run_to_end(&x, options);
    ASSERT_TRUE(end.status.has_value()) << "the program hangs";
    EXPECT_EQ(*end.status, 1);
    expect_one_line(end.stderr_text);
    EXPECT_NE(end.stderr_text.find("Arial"), std::string::npos) << end.stderr_text;
    EXPECT_TRUE(x.mapped_windows().empty()) << "no box can show without fonts, nor stay";
}

} // namespace
} // namespace tessarin::e2e
