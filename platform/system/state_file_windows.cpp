// The state file on Windows: opened without sharing, so that no other program opens it while
// this one has it; Windows closes it when the program ends however it ends. The folder lies in
// the user's own profile (%LOCALAPPDATA%), which other users cannot read.

#include "platform/system/state_file.h"

#include <cstdlib>
#include <windows.h>

namespace tessarin::platform {

struct HeldStateFile::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

std::filesystem::path state_folder() {
    if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local != nullptr && local[0] != 0) {
        return std::filesystem::path(local) / L"Tessarin";
    }
    return {};
}

HeldStateFile::HeldStateFile(const std::filesystem::path& folder, const std::string& name)
    : impl_(std::make_unique<Impl>()) {
    if (folder.empty()) {
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return;
    }
    impl_->handle = CreateFileW((folder / name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HeldStateFile::~HeldStateFile() {
    if (impl_->handle != INVALID_HANDLE_VALUE) {
        CloseHandle(impl_->handle);
    }
}

bool HeldStateFile::held() const {
    return impl_->handle != INVALID_HANDLE_VALUE;
}

std::string HeldStateFile::read() const {
    std::string text;
    if (!held() ||
        SetFilePointer(impl_->handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        return text;
    }
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(impl_->handle, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        text.append(buffer, n);
    }
    return text;
}

bool HeldStateFile::write(const std::string& text) {
    if (!held() ||
        SetFilePointer(impl_->handle, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !SetEndOfFile(impl_->handle)) {
        return false;
    }
    DWORD n = 0;
    return WriteFile(impl_->handle, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) &&
           n == text.size();
}

} // namespace tessarin::platform
