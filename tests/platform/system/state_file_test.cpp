// The state file on Linux: where it lies, who may read it, and one program at a time.

#include "platform/system/state_file.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin::platform {
namespace {

namespace fs = std::filesystem;

class StateFile : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("tessarin-state-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    static unsigned mode(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 0777;
    }
    fs::path root_;
};

TEST_F(StateFile, LiesInTheXdgStateFolderElseUnderHome) {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    const std::string saved_state = state ? state : "";
    const std::string saved_home = home ? home : "";
    ::setenv("XDG_STATE_HOME", "/somewhere/state", 1);
    ::setenv("HOME", "/home/zoe", 1);
    EXPECT_EQ(state_folder(), fs::path("/somewhere/state/tessarin"));
    ::setenv("XDG_STATE_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(state_folder(), fs::path("/home/zoe/.local/state/tessarin"));
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(state_folder(), fs::path("/home/zoe/.local/state/tessarin"));
    ::unsetenv("HOME");
    EXPECT_EQ(state_folder(), fs::path());
    state ? ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
    home ? ::setenv("HOME", saved_home.c_str(), 1) : ::unsetenv("HOME");
}

TEST_F(StateFile, IsTheUsersAloneAndHeldByOneAtATime) {
    const fs::path folder = root_ / "state" / "tessarin";
    {
        HeldStateFile first(folder, "seat");
        ASSERT_TRUE(first.held());
        EXPECT_EQ(first.read(), "");
        EXPECT_EQ(mode(folder), 0700u);
        EXPECT_EQ(mode(folder / "seat"), 0600u);
        ASSERT_TRUE(first.write("a longer text first\n"));
        ASSERT_TRUE(first.write("then short\n"));
        EXPECT_EQ(first.read(), "then short\n") << "the old text's tail is left";

        HeldStateFile second(folder, "seat");
        EXPECT_FALSE(second.held()) << "two programs hold the same file";
        EXPECT_EQ(second.read(), "");
        EXPECT_FALSE(second.write("mine"));
        EXPECT_EQ(first.read(), "then short\n");
        HeldStateFile other(folder, "other");
        EXPECT_TRUE(other.held()) << "another file is held by the first as well";
    }
    // Let go when its holder ends, the text still there.
    ::chmod((folder / "seat").c_str(), 0644);
    HeldStateFile next(folder, "seat");
    ASSERT_TRUE(next.held());
    EXPECT_EQ(next.read(), "then short\n");
    EXPECT_EQ(mode(folder / "seat"), 0600u) << "a file others could read stays so";
}

TEST_F(StateFile, NoFolderNoFile) {
    EXPECT_FALSE(HeldStateFile(fs::path(), "seat").held());
    fs::create_directories(root_);
    std::FILE* blocker = std::fopen((root_ / "not-a-folder").c_str(), "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    EXPECT_FALSE(HeldStateFile(root_ / "not-a-folder", "seat").held());
}

} // namespace
} // namespace tessarin::platform
