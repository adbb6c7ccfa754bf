// Start-up: the start menu first, then the hidden game screen with the first game dealt, then
// the message loop until the close mark (or closing the start menu) ends the program.

#include "app/command_line.h"
#include "app/data_files.h"
#include "app/page_access.h"
#include "game/game_screen.h"
#include "menu/menu.h"
#include "online_screens/online_page.h"
#include "online_screens/online_play.h"
#include "platform/controls/message_box.h"
#include "platform/draw/bmp_file.h"
#include "platform/draw/picture_set.h"
#include "platform/loop/application.h"
#include "platform/loop/sdl_handles.h"
#include "platform/loop/sdl_init.h"
#include "platform/screen/scaling.h"
#include "platform/system/console.h"
#include "platform/system/game_pictures.h"
#include "platform/text/font.h"
#include "rules/random_source.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

static_assert(tessarin::app::kMinScale == tessarin::platform::min_scale &&
              tessarin::app::kMaxScale == tessarin::platform::max_scale);

namespace {

using namespace std::chrono_literals;
using namespace tessarin;

constexpr const char* kTitle = "Tessarin";
// While only the start menu shows, the game's ticks change nothing but counters: tick
// rarely and catch up. Once the game screen shows, presenting paces the ticks.
constexpr auto kMenuTickInterval = 25ms;
constexpr auto kGameTickInterval = 1ms;

platform::SurfaceHandle load_icon(const std::filesystem::path& file) {
    platform::SurfaceHandle icon(platform::load_bmp(file));
    if (!icon) {
        if (!std::filesystem::exists(file)) {
            throw std::runtime_error("icon " + file.string() + " not found");
        }
        throw std::runtime_error("cannot load the icon " + file.string() + ": " + SDL_GetError());
    }
    return icon;
}

// What became of a window system's address variable: not set, or set and not answering.
std::string display_variable(const char* name) {
    const char* value = SDL_getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::string(name) + " is not set";
    }
    return std::string(name) + "=" + value + " does not answer";
}

// SDL falls back to its offscreen driver when no window system answers; a player would then
// see nothing at all. Only a driver asked for by name (tests) may be a headless one.
void require_display() {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const bool headless = driver.empty() || driver == "offscreen" || driver == "dummy";
    if (headless && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        throw std::runtime_error("no display found (" + display_variable("DISPLAY") + ", " +
                                 display_variable("WAYLAND_DISPLAY") +
                                 "): start the game inside a desktop session");
    }
}

// Both windows at one scale: the one given, or the largest at which both fit their display.
void place_windows(const app::CommandLine& line, platform::Window& menu, platform::Window& game) {
    const int scale = line.scale.value_or(std::min(menu.fitting_scale(), game.fitting_scale()));
    menu.set_scale(scale);
    game.set_scale(scale);
    if (line.fullscreen) {
        menu.set_fullscreen(true);
        game.set_fullscreen(true);
    }
}

// The game's objects, from the start menu to the end of the message loop. They live on the heap:
// in the browser the page's loop calls the program's frames after play() has gone back to the
// browser, whose stack those frames then reuse (the unwinding that returns to the browser
// takes the stack pointer back above every frame it leaves), so nothing the loop reaches may
// lie in play()'s frame or below it.
class Play {
public:
    explicit Play(const app::CommandLine& line);
    Play(const Play&) = delete;
    Play& operator=(const Play&) = delete;
    // Runs the message loop; in the browser it never returns (see above).
    int run();

private:
    menu::MenuSettings menu_settings();
    void show_game();
    void start_online();
    // The game's pictures, once they are there (in the browser they may come after the start
    // menu has shown); a game screen or online play waiting for them starts then.
    void take_arrived_pictures();

    std::filesystem::path data_dir_;
    std::filesystem::path pictures_dir_;
    std::optional<platform::PictureSet> pictures_;
    platform::SurfaceHandle icon_;
    platform::FontCache fonts_;
    platform::Application application_;
    rules::ClockRandom zufall_;
    menu::TForm2 form2_;
    // Online play, asked for on the command line or by the page's address, skips the menu:
    // its screens and the names are the game screen's.
    std::optional<app::OnlineRequest> online_;
    std::optional<game::TForm1> game_screen_;
    std::unique_ptr<app::OnlinePlay> online_play_;
    bool game_waiting_ = false;   // the menu's Start came before the pictures
    bool online_waiting_ = false; // online play was asked for before the pictures came
};

menu::MenuSettings Play::menu_settings() {
    menu::MenuSettings settings;
    settings.title = kTitle;
    settings.icon = icon_.get();
    settings.title_picture = pictures_dir_ / "title.bmp";
    settings.home_page_url = app::home_page_address(TESSARIN_HOME_PAGE_URL, data_dir_);
    settings.show_game = [this] { show_game(); };
    settings.spieler_setzen = [this](int anzahl, const std::string& name1,
                                     const std::string& name2) {
        game_screen_->spieler_setzen(anzahl, name1, name2);
    };
    return settings;
}

void Play::show_game() {
    if (!game_screen_->has_pictures()) {
        game_waiting_ = true;
        platform::ask_for_game_pictures();
        return;
    }
    // Full screen carries over from the menu (F11 there) to the game screen.
    game_screen_->window().set_fullscreen(form2_.window().fullscreen());
    game_screen_->Show();
    application_.set_tick_interval(kGameTickInterval);
    app::tell_page_game_shown(true);
}

void Play::start_online() {
    if (!game_screen_->has_pictures()) {
        online_waiting_ = true;
        platform::ask_for_game_pictures();
        return;
    }
    game_screen_->Show();
    application_.set_tick_interval(kGameTickInterval);
    online_play_ = app::start_online_play(*online_, application_, fonts_, *game_screen_);
}

void Play::take_arrived_pictures() {
    if (pictures_ || !platform::game_pictures_come_apart() ||
        !platform::PictureSet::present(pictures_dir_)) {
        return;
    }
    game_screen_->take_pictures(pictures_.emplace(pictures_dir_));
    if (std::exchange(game_waiting_, false)) {
        show_game();
    }
    if (std::exchange(online_waiting_, false)) {
        start_online();
    }
}

Play::Play(const app::CommandLine& line)
    : data_dir_(app::find_data_dir(app::data_candidates())), pictures_dir_(data_dir_ / "pictures"),
      icon_(load_icon(pictures_dir_ / "icon32.bmp")), application_(kTitle),
      form2_(application_, menu_settings()), online_(line.online) {
    application_.set_error_handler([this](const std::string& message) {
        platform::show_error_box(application_.title(), message);
    });
    if (!online_) {
        online_ = app::take_page_online_request();
    }
    if (!online_) {
        online_ = app::kept_online_request(); // a page reloaded in the middle of a game
    }
    if (!online_) {
        form2_.queue_form_create();
    }

    // The pictures at once, unless they come apart and have not come yet (the browser's come
    // after the start menu): a set at fault is reported now.
    if (!platform::game_pictures_come_apart() || platform::PictureSet::present(pictures_dir_)) {
        game_screen_.emplace(application_, pictures_.emplace(pictures_dir_), fonts_, zufall_,
                             kTitle, icon_.get(), line.opponent);
    } else {
        game_screen_.emplace(application_, fonts_, zufall_, kTitle, icon_.get(), line.opponent);
    }
    game::TForm1& game_screen = *game_screen_;
    game_screen.set_look({.clear_stones = line.clear_stones, .still_pointer = line.still_pointer});
    game_screen.FormCreate();
    place_windows(line, form2_.window(), game_screen.window());

    application_.set_application_handler([this](const SDL_Event& event) {
        take_arrived_pictures(); // their coming is such an event
        game_screen_->handle_application_event(event);
        form2_.handle_event(event);
    });
    application_.set_tick(
        [this](const platform::TickInfo& info) {
            // The page's switches, where there is a page, before the frame is drawn.
            if (const auto look = app::page_look()) {
                game_screen_->set_look(*look);
            }
            game_screen_->timer(info);
            app::tell_page(*game_screen_);
            form2_.idle();
        },
        kMenuTickInterval);
    if (online_) {
        start_online();
    } else {
        form2_.show();
    }
}

int Play::run() {
    const int status = application_.run();
    if (online_play_) {
        online_play_->finish();
    }
    return status;
}

int play(const app::CommandLine& line) {
    // Left to the page when the browser's loop takes over: it runs until the page goes.
    auto game = std::make_unique<Play>(line);
    return game->run();
}

// A fault once a display is open also shows in the error box: a player who started the game
// from the desktop's menu sees no standard error.
int run(const app::CommandLine& line) {
    platform::SdlSubsystems sdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    require_display();
    try {
        return play(line);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessarin: %s\n", e.what());
        std::fflush(stderr);
        platform::try_show_error_box(kTitle, e.what());
        return 1;
    }
}

// --help, --version or a bad argument: one answer, no window. Started from cmd.exe or
// PowerShell, the Windows program answers in their console.
int answer(const app::CommandLine& line) {
    const platform::ConsoleStreams streams = platform::console_streams();
    switch (line.action) {
    case app::CommandLine::Action::help:
        std::fputs(app::help_text().c_str(), streams.out);
        return 0;
    case app::CommandLine::Action::version:
        std::fputs(app::version_text().c_str(), streams.out);
        return 0;
    case app::CommandLine::Action::error:
    case app::CommandLine::Action::play:
        break;
    }
    std::fprintf(streams.err, "tessarin: %s\n", line.error.c_str());
    return 2;
}

} // namespace

// SDL's entry point on Windows calls main with the command line.
int main(int argc, char** argv) {
    const app::CommandLine line = app::parse_command_line({argv + std::min(argc, 1), argv + argc});
    if (line.action != app::CommandLine::Action::play) {
        return answer(line);
    }
    try {
        return run(line);
    } catch (const std::exception& e) {
        platform::report_fatal_error("tessarin", e.what());
        return 1;
    }
}
