// The current build installed into a fresh temporary prefix for each test, removed afterwards.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace tessarin::install_test {

namespace fs = std::filesystem;

class Installed : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The temporary folder, holding the prefix and anything else a test needs.
    const fs::path& root() const { return root_; }
    // The prefix, a folder with a space in its name inside root().
    const fs::path& prefix() const { return prefix_; }
    fs::path data_dir() const { return prefix_ / "share" / "tessarin"; }

private:
    fs::path root_;
    fs::path prefix_;
};

std::string read_file(const fs::path& file);

// The keys of a desktop entry's [Desktop Entry] group; a key given twice maps to "(repeated)".
std::map<std::string, std::string> desktop_entry_keys(const std::string& text);

} // namespace tessarin::install_test
