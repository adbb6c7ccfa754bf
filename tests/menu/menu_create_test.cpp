#include "platform/system/url_opener.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/scratch.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace tessarin::menu::testing {
namespace {

namespace fs = std::filesystem;
using tessarin::testing::PathOverride;
using tessarin::testing::TempDir;

// A stand-in for the desktop's launcher that writes its arguments to `out`.
void write_launcher(const fs::path& dir, const fs::path& out) {
    const fs::path script = dir / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" << out.string()
                          << ".part'\nmv '" << out.string() << ".part' '" << out.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
}

std::string wait_for_file(const fs::path& file) {
    for (int i = 0; i < 500 && !fs::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void expect_created(const TForm2& m) {
    EXPECT_TRUE(m.StaticText1.visible());
    EXPECT_TRUE(m.StaticText2.visible());
    EXPECT_TRUE(m.StaticText3.visible());
    EXPECT_FALSE(m.StaticText4.visible());
    EXPECT_FALSE(m.StaticText5.visible());
    EXPECT_FALSE(m.StaticText6.visible());
    EXPECT_FALSE(m.Edit1.visible());
    EXPECT_FALSE(m.Edit2.visible());
    EXPECT_EQ(m.anzahl, 0);
}

using MenuCreateTest = MenuTest;

TEST_F(MenuCreateTest, WithoutAnAddressNoLauncherIsCalled) {
    TempDir empty;
    PathOverride path(empty.path().string()); // a call would fail: no launcher on PATH
    make("");
    EXPECT_NO_THROW(menu->FormCreate());
    expect_created(*menu);
}

TEST_F(MenuCreateTest, TheHomePageGoesToTheLauncher) {
    TempDir dir;
    const fs::path out = dir.path() / "out";
    write_launcher(dir.path(), out);
    PathOverride path(dir.path().string() + ":/usr/bin:/bin");
    make("https://example.invalid/tessarin?lang=de&x=1");
    menu->FormCreate();
    expect_created(*menu);
    EXPECT_EQ(wait_for_file(out), "1\nhttps://example.invalid/tessarin?lang=de&x=1");
}

TEST_F(MenuCreateTest, WithoutALauncherTheErrorComesAfterTheControlsAreHidden) {
    TempDir empty;
    PathOverride path(empty.path().string());
    make("https://example.invalid/");
    EXPECT_THROW(menu->FormCreate(), platform::UrlOpenError);
    expect_created(*menu);
    // The menu works on.
    click(menu->StaticText2);
    EXPECT_EQ(menu->anzahl, 1);
    EXPECT_TRUE(menu->StaticText6.visible());
}

TEST_F(MenuCreateTest, QueuedCreationRunsInTheLoopAndItsErrorGoesToTheErrorHandler) {
    TempDir empty;
    PathOverride path(empty.path().string());
    std::vector<std::string> errors;
    bool shown_at_error = true;
    app.set_error_handler([&](const std::string& message) {
        errors.push_back(message);
        shown_at_error = menu->visible();
    });
    int ticks = 0;
    app.set_tick([&](const platform::TickInfo&) {
        ++ticks;
        // The loop went on after the error; the menu still answers its events.
        SDL_Event one = mouse(SDL_MOUSEBUTTONDOWN, 320, 264);
        one.button.windowID = menu->window().id();
        SDL_PushEvent(&one);
        one.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&one);
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = menu->window().id();
        SDL_PushEvent(&close);
    });
    make("https://example.invalid/");
    menu->queue_form_create();
    menu->show();
    EXPECT_TRUE(menu->StaticText6.visible()); // only queued so far
    EXPECT_FALSE(menu->visible()) << "the menu shows once it has been created";
    EXPECT_EQ(app.run(), 0); // ends with the close of the menu's window
    EXPECT_TRUE(app.terminated());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("xdg-open"), std::string::npos) << errors[0];
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(shown_at_error) << "no unpainted menu behind the error box";
    EXPECT_TRUE(menu->visible());
    EXPECT_EQ(menu->anzahl, 1);
    EXPECT_FALSE(menu->StaticText3.visible());
}

TEST_F(MenuCreateTest, AMissingOrUnreadableTitlePictureIsAnErrorNamingTheFile) {
    TempDir dir;
    const fs::path garbage = dir.path() / "title.bmp";
    std::ofstream(garbage) << "BM not a bitmap";
    for (const fs::path& file : {dir.path() / "missing.bmp", garbage}) {
        MenuSettings s = settings();
        s.title_picture = file;
        try {
            TForm2 broken(app, s);
            ADD_FAILURE() << "no error for " << file;
        } catch (const TitlePictureError& error) {
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos)
                << error.what();
        }
    }
}

} // namespace
} // namespace tessarin::menu::testing
