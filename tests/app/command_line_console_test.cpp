// The Windows program (a window program, no console of its own) started from a console with
// no standard handles, as cmd.exe and PowerShell start it: its answers land in that console,
// and a redirected stream stays redirected.

#include "tests/app/windows_program.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using tessarin::app::testing::program_path;

std::string narrow(const std::wstring& wide) {
    return {wide.begin(), wide.end()}; // the answers are ASCII
}

// A fresh screen buffer, wider than any answer, made the console's active one: what CONOUT$
// opens.
class Console {
public:
    Console() {
        FreeConsole();
        AllocConsole();
        buffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
        SetConsoleScreenBufferSize(buffer_, COORD{200, 100}); // no line wraps
        SetConsoleActiveScreenBuffer(buffer_);
    }
    ~Console() {
        CloseHandle(buffer_);
        FreeConsole();
    }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    bool ready() const { return buffer_ != INVALID_HANDLE_VALUE; }

    // The lines written so far, without the padding to the buffer's width.
    std::vector<std::string> lines() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(buffer_, &info);
        std::vector<std::string> out;
        for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
            std::wstring text(static_cast<std::size_t>(info.dwSize.X), L' ');
            DWORD read = 0;
            ReadConsoleOutputCharacterW(buffer_, text.data(), static_cast<DWORD>(text.size()),
                                        COORD{0, row}, &read);
            text.resize(read);
            text.erase(text.find_last_not_of(L' ') + 1);
            out.push_back(narrow(text));
        }
        while (!out.empty() && out.back().empty()) {
            out.pop_back();
        }
        return out;
    }

private:
    HANDLE buffer_ = INVALID_HANDLE_VALUE;
};

std::string read_file(const std::wstring& path) {
    std::string text;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    char chunk[512];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) {
        text.append(chunk, read);
    }
    CloseHandle(file);
    return text;
}

// Starts the program with the arguments, standard error unset and standard output unset or
// into `output_file`; its exit status.
DWORD run_program(const std::wstring& args, const std::wstring& output_file) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE file = nullptr;
    if (!output_file.empty()) {
        file = CreateFileW(output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
    }
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = file;
    std::wstring command = L"\"" + program_path() + L"\" " + args;
    PROCESS_INFORMATION process{};
    DWORD status = 1000;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, file != nullptr, 0, nullptr,
                       nullptr, &start, &process)) {
        if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process.hProcess, &status);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (file != nullptr) {
        CloseHandle(file);
    }
    return status;
}

struct Case {
    std::wstring args;
    bool redirect_output;
    DWORD status;
    std::vector<std::string> console; // the console's lines; "..." at the end: at least these
    std::string file;                 // what the redirected output holds
};

TEST(CommandLineConsole, AnswersGoToTheStartingConsoleUnlessRedirected) {
    const std::string version = std::string("tessarin ") + TESSARIN_VERSION;
    const std::string bad_scale = "tessarin: invalid scale '0': give a whole number from 1 to 8 "
                                  "(tessarin --help lists the options)";
    const std::vector<Case> cases = {
        {L"--version", false, 0, {version}, ""},
        {L"--help", false, 0, {"Usage: tessarin [options]", "..."}, ""},
        {L"--scale 0", false, 2, {bad_scale}, ""},
        {L"--version", true, 0, {}, version + "\r\n"},
        {L"--scale 0", true, 2, {bad_scale}, ""},
    };
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring output_file = std::wstring(temp) + L"tessarin-console-test.txt";
    for (const Case& c : cases) {
        const std::string name = narrow(c.args) + (c.redirect_output ? " > file" : "");
        const Console console;
        ASSERT_TRUE(console.ready());
        const DWORD status = run_program(c.args, c.redirect_output ? output_file : L"");
        EXPECT_EQ(status, c.status) << name;
        const std::vector<std::string> lines = console.lines();
        if (!c.console.empty() && c.console.back() == "...") {
            ASSERT_GE(lines.size(), c.console.size()) << name;
            EXPECT_EQ(lines.front(), c.console.front()) << name;
        } else {
            EXPECT_EQ(lines, c.console) << name;
        }
        if (c.redirect_output) {
            EXPECT_EQ(read_file(output_file), c.file) << name;
        }
    }
    DeleteFileW(output_file.c_str());
}

} // namespace
