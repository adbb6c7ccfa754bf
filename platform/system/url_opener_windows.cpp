#include "platform/system/url_opener_windows.h"

#include "platform/system/utf8_path.h"

#include <cctype>

// windows.h first: the shell's headers build on it.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

namespace tessarin::platform {

namespace {

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string narrow(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// The system's text for an error code, or its number.
std::string describe(DWORD error) {
    // Without an association Windows reports ERROR_NO_ASSOCIATION; Wine tries to run the page
    // as a program and reports a bad program file.
    if (error == ERROR_NO_ASSOCIATION || error == ERROR_BAD_EXE_FORMAT) {
        return "Windows has no program set to open it (no default web browser?)";
    }
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length != 0 && text != nullptr) {
        message = narrow(std::wstring(text, length));
        while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back()))) {
            message.pop_back();
        }
    }
    LocalFree(text);
    const std::string code = "error " + std::to_string(error);
    return message.empty() ? code : message + " (" + code + ")";
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

} // namespace

std::optional<std::filesystem::path> path_of_file_url(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (url.size() < scheme.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) {
            return std::nullopt;
        }
    }
    std::string decoded;
    for (std::size_t i = scheme.size(); i < url.size(); ++i) {
        if (url[i] != '%') {
            decoded += url[i] == '/' ? '\\' : url[i];
            continue;
        }
        const int high = i + 2 < url.size() ? hex_value(url[i + 1]) : -1;
        const int low = i + 2 < url.size() ? hex_value(url[i + 2]) : -1;
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // "file:///C:/..." names a drive, "file:///games/..." the current drive's root,
    // "file://server/share/..." a share of another machine.
    const bool drive = decoded.size() >= 3 && decoded[0] == '\\' &&
                       std::isalpha(static_cast<unsigned char>(decoded[1])) && decoded[2] == ':';
    if (drive) {
        decoded.erase(0, 1);
    } else if (!decoded.starts_with('\\')) {
        decoded.insert(0, "\\\\");
    }
    return path_of_utf8(decoded);
}

void open_url(const std::string& url) {
    const auto file = path_of_file_url(url);
    const std::wstring target = file ? file->wstring() : widen(url);

    // Some programs that open addresses are started through COM; the shell wants it ready.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    const BOOL started = ShellExecuteExW(&info);
    const DWORD error = started ? ERROR_SUCCESS : GetLastError();
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    if (!started) {
        throw UrlOpenError("Cannot open " + url + ": " + describe(error));
    }
}

} // namespace tessarin::platform
