#pragma once

// A small file of the program's own in the user's state folder, for what it keeps from one run
// to the next: on Linux $XDG_STATE_HOME/tessarin (else ~/.local/state/tessarin), on Windows
// %LOCALAPPDATA%\Tessarin. The folder and the file are the user's alone (on Linux: modes 0700
// and 0600; on Windows the profile's folder is). While one program holds the file, no other
// can: a second program started beside it keeps nothing there, and a program that ended in
// any way (a crash too) lets it go.

#include <filesystem>
#include <memory>
#include <string>

namespace tessarin::platform {

// The state folder (not created); empty when the system names none (no HOME).
std::filesystem::path state_folder();

class HeldStateFile {
public:
    // Opens `name` in `folder`, creating both as needed, and holds it; held() tells whether
    // that worked (not when another program holds it, or it cannot be made).
    HeldStateFile(const std::filesystem::path& folder, const std::string& name);
    ~HeldStateFile();
    HeldStateFile(const HeldStateFile&) = delete;
    HeldStateFile& operator=(const HeldStateFile&) = delete;

    bool held() const;
    // The whole text (empty when not held).
    std::string read() const;
    // Replaces the text (nothing when not held); false when it could not be written.
    bool write(const std::string& text);

private:
    struct Impl; // the system's handle of the open file
    std::unique_ptr<Impl> impl_;
};

} // namespace tessarin::platform
