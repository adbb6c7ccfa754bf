#include "platform/screen/presenter.h"
#include "platform/screen/renderer_path.h"
#include "tests/platform/support/fake_clock.h"
#include "tests/platform/support/offscreen_video.h"
#include "tests/platform/support/surface_test_util.h"

#include <gtest/gtest.h>

namespace tessarin::platform {
namespace {

using namespace testing;

class PresenterTest : public OffscreenVideo {
protected:
    Window window{"Tessarin", 80, 60};
    SurfaceHandle frame = make_surface(80, 60, SDL_PIXELFORMAT_ARGB8888);
    FakeClock clock;

    PresenterOptions options(PresentPath path = PresentPath::window_surface,
                             std::string driver = {}) {
        PresenterOptions o;
        if (path == PresentPath::renderer) {
            use_renderer(o, std::move(driver));
        }
        o.clock = &clock;
        return o;
    }

    void fill_frame(Uint8 r, Uint8 g, Uint8 b, Uint8 a = 255) {
        SDL_FillRect(frame.get(), nullptr, SDL_MapRGBA(frame->format, r, g, b, a));
    }

    std::tuple<int, int, int> shown_at(int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(window.handle());
        const SDL_Color c = colour_at(*surface, x, y);
        return {c.r, c.g, c.b};
    }
};

TEST_F(PresenterTest, WindowStartsHiddenAndRemembersItWasShown) {
    EXPECT_NE(window.id(), 0U);
    EXPECT_FALSE(window.visible());
    EXPECT_FALSE(window.shown_once());
    window.show();
    EXPECT_TRUE(window.visible());
    window.hide();
    EXPECT_FALSE(window.visible());
    EXPECT_TRUE(window.shown_once());
}

TEST_F(PresenterTest, NothingHappensBeforeTheWindowIsShown) {
    Presenter presenter(window, options());
    presenter.present(*frame);
    EXPECT_FALSE(presenter.ready());
    EXPECT_EQ(clock.sleeps, 0);
}

TEST_F(PresenterTest, FramesArriveExactlyWithoutBlendingAndArePacedOnePerPeriod) {
    window.show();
    Presenter presenter(window, options());
    const Clock::time_point start = clock.now();
    for (int i = 0; i < 10; ++i) {
        fill_frame(static_cast<Uint8>(i * 20), 100, 200, 7); // alpha must not matter
        presenter.present(*frame);
        EXPECT_EQ(shown_at(40, 30), std::tuple(i * 20, 100, 200));
    }
    EXPECT_TRUE(presenter.ready());
    EXPECT_EQ(presenter.path_description(), "window surface");
    EXPECT_GE(clock.now() - start, 9 * presenter.refresh_period());
    EXPECT_EQ(presenter.refresh_period(), refresh_period_of(0)); // offscreen reports no rate
}

// A caller that waits for the next slot itself (the application's event wait) and presents
// then never sleeps in the present, and its frames keep one period apart.
TEST_F(PresenterTest, APresentAtTheNextSlotShowsAtOnceOnePeriodAfterTheLast) {
    window.show();
    Presenter presenter(window, options());
    EXPECT_LE(presenter.next_slot(), clock.now()) << "the first frame may come at any time";
    presenter.present(*frame);
    Clock::time_point last = clock.now();
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point slot = presenter.next_slot();
        EXPECT_EQ(slot - last, presenter.refresh_period());
        clock.set(slot + std::chrono::microseconds(300)); // a wake-up a little late
        presenter.present(*frame, i % 2 == 0 ? FrameChange::changed : FrameChange::unchanged);
        last = slot;
    }
    EXPECT_EQ(clock.sleeps, 0);
}

TEST_F(PresenterTest, UnchangedFramesArePacedButNotCopiedUnlessContentsWereLost) {
    window.show();
    Presenter presenter(window, options());
    fill_frame(10, 20, 30);
    presenter.present(*frame);
    fill_frame(90, 90, 90);
    const Clock::time_point before = clock.now();
    presenter.present(*frame, FrameChange::unchanged);
    EXPECT_EQ(clock.now() - before, presenter.refresh_period());
    EXPECT_EQ(shown_at(0, 0), std::tuple(10, 20, 30));

    SDL_Event reset{};
    reset.type = SDL_RENDER_TARGETS_RESET;
    presenter.handle_event(reset);
    presenter.present(*frame, FrameChange::unchanged);
    EXPECT_EQ(shown_at(0, 0), std::tuple(90, 90, 90));
}

TEST_F(PresenterTest, ASmallerFrameSitsTopLeftOnBlack) {
    window.show();
    Presenter presenter(window, options());
    SurfaceHandle small = make_surface(20, 10, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(small.get(), nullptr, SDL_MapRGB(small->format, 1, 2, 3));
    presenter.present(*small);
    EXPECT_EQ(shown_at(19, 9), std::tuple(1, 2, 3));
    EXPECT_EQ(shown_at(20, 9), std::tuple(0, 0, 0));
    EXPECT_EQ(shown_at(19, 10), std::tuple(0, 0, 0));
}

TEST_F(PresenterTest, SoftwareRendererPathShowsFramesAndIsPaced) {
    window.show();
    Presenter presenter(window, options(PresentPath::renderer, "software"));
    const Clock::time_point start = clock.now();
    for (int i = 0; i < 5; ++i) {
        fill_frame(50, 60, 70);
        presenter.present(*frame);
    }
    EXPECT_EQ(presenter.path_description(), "renderer software");
    EXPECT_GE(clock.now() - start, 4 * presenter.refresh_period());
    EXPECT_EQ(shown_at(5, 5), std::tuple(50, 60, 70));
}

TEST_F(PresenterTest, AFailedSetUpReportsOnceAndIsNotTriedAgain) {
    window.show();
    Presenter presenter(window, options(PresentPath::renderer, "no-such-driver"));
    try {
        presenter.present(*frame);
        FAIL() << "no error";
    } catch (const PresentError& error) {
        EXPECT_NE(std::string(error.what()).find("no-such-driver"), std::string::npos);
    }
    EXPECT_TRUE(presenter.failed());
    EXPECT_NO_THROW(presenter.present(*frame));
    EXPECT_FALSE(presenter.ready());
}

TEST_F(PresenterTest, RealClockNeverPresentsFasterThanTheRefreshRate) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "in the browser the page's frames set the pace, and sleeping returns at once";
#endif
    window.show();
    Presenter presenter(window); // the steady clock
    const auto start = std::chrono::steady_clock::now();
    constexpr int frames = 12;
    for (int i = 0; i < frames; ++i) {
        presenter.present(*frame);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    // The first present is immediate; each further one waits one period.
    EXPECT_GE(took, (frames - 1) * presenter.refresh_period() - std::chrono::milliseconds(1));
}

} // namespace
} // namespace tessarin::platform
