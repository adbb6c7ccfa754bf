// The render device or its targets reset (a graphics driver restarting, a display switched):
// the window has lost what it showed, and the next present must bring back the whole frame,
// also when nothing in the frame has changed since the last one.

#include "game/game_screen.h"
#include "menu/menu.h"
#include "platform/draw/picture_set.h"
#include "platform/loop/application.h"
#include "platform/screen/presenter.h"
#include "platform/screen/renderer_path.h"
#include "platform/text/font.h"
#include "rules/random_source.h"
#include "tests/platform/support/offscreen_video.h"

#include <SDL.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace tessarin {
namespace {

constexpr Uint32 kResets[] = {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET};

const char* reset_name(Uint32 type) {
    return type == SDL_RENDER_TARGETS_RESET ? "targets reset" : "device reset";
}

SDL_Event reset_event(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

// A copy in one pixel format, so any two can be compared.
platform::SurfaceHandle rgb_copy(const SDL_Surface& surface) {
    return platform::SurfaceHandle(
        SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&surface), SDL_PIXELFORMAT_XRGB8888, 0));
}

// Pixels of the top-left w x h that differ in colour.
int differing(const SDL_Surface& a, const SDL_Surface& b, int w, int h) {
    const auto ca = rgb_copy(a);
    const auto cb = rgb_copy(b);
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const auto* ra =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(ca->pixels) + y * ca->pitch);
        const auto* rb =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(cb->pixels) + y * cb->pitch);
        for (int x = 0; x < w; ++x) {
            n += (ra[x] & 0xFFFFFFu) != (rb[x] & 0xFFFFFFu) ? 1 : 0;
        }
    }
    return n;
}

SDL_Surface& window_surface(platform::Window& window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window.handle());
    EXPECT_NE(surface, nullptr) << SDL_GetError();
    return *surface;
}

// What the reset leaves on the screen: nothing of the last frame.
void lose_contents(platform::Window& window) {
    SDL_Surface& surface = window_surface(window);
    SDL_FillRect(&surface, nullptr, SDL_MapRGB(surface.format, 255, 0, 255));
}

class GameScreenReset : public platform::testing::OffscreenVideo {
protected:
    GameScreenReset() {
        form.FormCreate();
        form.Show();
        form.spieler_setzen(1, "Eins", "Computer");
        for (int i = 0; i < 3; ++i) {
            form.DXTimer1Timer();
        }
    }

    platform::PictureSet pictures{TESSARIN_PICTURE_DIR};
    platform::FontCache fonts;
    rules::SeededRandom zufall{7};
    platform::Application application{"Tessarin"};
    game::TForm1 form{application, pictures, fonts, zufall, "Tessarin", nullptr};
};

TEST_F(GameScreenReset, TheNextFrameStepShowsTheWholeFrameChangedOrNot) {
    for (const Uint32 type : kResets) {
        SCOPED_TRACE(reset_name(type));
        // The pointer pulses: some ticks draw a new frame, most present the same one again.
        int same_frame = 0;
        for (int i = 0; i < 12; ++i) {
            const auto before = rgb_copy(form.back_surface().surface());
            lose_contents(form.window());
            form.handle_application_event(reset_event(type));
            form.DXTimer1Timer();
            const SDL_Surface& frame = form.back_surface().surface();
            same_frame += differing(*before, frame, 800, 600) == 0 ? 1 : 0;
            ASSERT_EQ(differing(window_surface(form.window()), frame, 800, 600), 0)
                << "tick " << i << ": the window does not show the whole frame";
        }
        EXPECT_GT(same_frame, 0) << "no tick presented an unchanged frame";
    }
}

class MenuReset : public platform::testing::OffscreenVideo {
protected:
    MenuReset() {
        application.set_activity(platform::Activity::always_active);
        menu::MenuSettings settings;
        settings.title_picture = std::filesystem::path(TESSARIN_PICTURE_DIR) / "title.bmp";
        menu.emplace(application, settings);
        menu->FormCreate();
        menu->show();
    }

    platform::Application application{"Tessarin"};
    std::optional<menu::TForm2> menu;
};

TEST_F(MenuReset, TheNextIdleShowsTheWholeMenuAgain) {
    menu->idle(std::chrono::milliseconds(0));
    const auto shown = rgb_copy(window_surface(menu->window()));
    for (const Uint32 type : kResets) {
        SCOPED_TRACE(reset_name(type));
        lose_contents(menu->window());
        menu->handle_event(reset_event(type));
        menu->idle(std::chrono::milliseconds(0));
        EXPECT_EQ(differing(window_surface(menu->window()), *shown, menu::client_width,
                            menu::client_height),
                  0)
            << "the menu was not shown again after the reset";
    }
}

// On the renderer path a device reset throws the renderer away; the next present sets a new
// one up and shows the frame in full, though the caller says it did not change.
class PresenterReset : public platform::testing::OffscreenVideo {};

TEST_F(PresenterReset, ARendererComesBackAfterADeviceReset) {
    platform::Window window("Tessarin", 80, 60);
    window.show();
    platform::PresenterOptions options;
    platform::use_renderer(options, "software");
    platform::Presenter presenter(window, options);
    platform::SurfaceHandle frame(
        SDL_CreateRGBSurfaceWithFormat(0, 80, 60, 32, SDL_PIXELFORMAT_XRGB8888));
    SDL_FillRect(frame.get(), nullptr, SDL_MapRGB(frame->format, 10, 20, 30));
    const SDL_Rect corner{40, 30, 40, 30};
    SDL_FillRect(frame.get(), &corner, SDL_MapRGB(frame->format, 200, 100, 0));
    presenter.present(*frame);
    for (const Uint32 type : kResets) {
        SCOPED_TRACE(reset_name(type));
        lose_contents(window);
        presenter.handle_event(reset_event(type));
        ASSERT_NO_THROW(presenter.present(*frame, platform::FrameChange::unchanged));
        EXPECT_TRUE(presenter.ready());
        EXPECT_EQ(differing(window_surface(window), *frame, 80, 60), 0);
    }
}

} // namespace
} // namespace tessarin
