// The Windows program as its tests find it: beside the test programs (<build>/bin).
#pragma once

#include <string>
#include <windows.h>

namespace tessarin::app::testing {

inline std::wstring program_path() {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), MAX_PATH);
    path.resize(length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"tessarin.exe";
}

} // namespace tessarin::app::testing
