/*
 * Checks the error box under an offscreen video driver through its window, its painted face and
 * its reactions to synthetic SDL events. Small builders make the events; the tests hand them
 * straight to box.handle() or, for the run() loop, push them through SDL's queue. Positions are
 * taken from ok_button() and colours are read back from face(), so a change of palette or border
 * widths shows up here. An event has two separate outcomes: the Fate returned for it, and whether
 * the box is dismissed afterwards. The last test covers the fallback to standard error.
 */
#include "platform/controls/error_box.h"
#include "platform/controls/message_box.h"
#include "tests/platform/support/offscreen_video.h"
#include "tests/platform/support/sdl_events.h"
#include "tests/platform/support/surface_test_util.h"

#include <gtest/gtest.h>
#include <vector>

namespace tessarin::platform {
namespace {

using namespace testing;

// The tests create no window with this id; the events only need one that differs from box.id().
constexpr Uint32 kOtherWindow = 4242; // a window of the application behind the box

// Exercises three ways to break a line: between words, at the newline, and inside a path that has
// no space to break at.
const std::string kLongText =
    "The picture /usr/share/tessarin/pictures/stone_m7.bmp cannot be loaded: the file is "
    "shorter than its header says. Install the game again to repair its pictures.\n"
    "Details: /a/very/long/path/without/any/space/that/cannot/fit/on/a/single/line/of/the/box";

// The event is zeroed first, so fields not set here are 0. A nonzero repeat marks a key that is
// being held down rather than freshly pressed.
SDL_Event key(Uint32 window, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = window;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.sym = sym;
    return event;
}

// SDL_Event is a union, so motion and button events must be filled through their own member. The
// default which of 0 stands for an ordinary mouse; SDL_TOUCH_MOUSEID marks mouse events that SDL
// makes from a finger.
SDL_Event mouse(Uint32 window, Uint32 type, SDL_Point at, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.which = which;
        event.motion.windowID = window;
        event.motion.x = at.x;
        event.motion.y = at.y;
        event.motion.state = SDL_BUTTON_LMASK;
    } else {
        event.button.which = which;
        event.button.windowID = window;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = at.x;
        event.button.y = at.y;
    }
    return event;
}

using sdl_events::window_event;

// Halves round down, so for a rectangle at least one pixel wide and high the point lies inside it.
SDL_Point centre(const SDL_Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

bool same_rgb(SDL_Color c, Uint8 r, Uint8 g, Uint8 b) {
    return c.r == r && c.g == g && c.b == b;
}

class ErrorBoxTest : public OffscreenVideo {};

TEST_F(ErrorBoxTest, LooksLikeADialogSizedToItsWrappedText) {
    const ErrorBox box("Tessarin", kLongText);
    const SDL_Point size = box.size();
    EXPECT_STREQ(SDL_GetWindowTitle(box.handle()), "Tessarin");
    EXPECT_EQ(SDL_GetWindowFlags(box.handle()) & SDL_WINDOW_BORDERLESS, 0U)
        << "the desktop frames it: caption and close button";
    // The size the box reports must be the real window size, because the checks below and the
    // centring test calculate with size().
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(box.handle(), &w, &h);
    EXPECT_EQ(w, size.x);
    EXPECT_EQ(h, size.y);
    EXPECT_LE(size.x, 480) << "wrapped within a maximum width";
    // Stops the test if there are too few lines, so front() below is not called on an empty
    // vector.
    ASSERT_GE(box.lines().size(), 4U);
    // rfind with position 0 can match only at the start, which makes this a "starts with" check.
    EXPECT_EQ(box.lines().front().rfind("The picture", 0), 0U) << box.lines().front();

    // OK lies inside the box, in its bottom right, with a margin.
    const SDL_Rect& ok = box.ok_button();
    EXPECT_GE(ok.x, size.x / 2);
    EXPECT_LE(ok.x + ok.w, size.x - 8);
    EXPECT_LE(ok.y + ok.h, size.y - 8);

    // Light grey face, dark ink where the text is, a blue-bordered button with a ring inside.
    const SDL_Surface& face = box.face();
    EXPECT_TRUE(same_rgb(colour_at(face, 2, 2), 240, 240, 240));
    EXPECT_TRUE(same_rgb(colour_at(face, size.x - 3, size.y - 3), 240, 240, 240));
    // Counts dark pixels above OK in the right three quarters of the face. A total is compared
    // rather than single pixels, so the check does not depend on exact glyph shapes.
    int dark = 0;
    for (int y = 0; y < ok.y; ++y) {
        for (int x = size.x / 4; x < size.x; ++x) {
            const SDL_Color c = colour_at(face, x, y);
            dark += c.r < 100 && c.g < 100 && c.b < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 500) << "the text is drawn";
    // The three probes go inwards from the button's edge: column 0 is the blue border, 3 pixels in
    // is the ring, and 6 pixels in is the plain button face inside both.
    EXPECT_TRUE(same_rgb(colour_at(face, ok.x, ok.y + ok.h / 2), 0, 120, 215));
    EXPECT_TRUE(same_rgb(colour_at(face, ok.x + 3, ok.y + 3), 26, 26, 26)) << "focus ring";
    EXPECT_TRUE(same_rgb(colour_at(face, ok.x + 6, ok.y + 6), 225, 225, 225));
}

TEST_F(ErrorBoxTest, AShortMessageGetsAPlainSmallBoxAndNoTextNone) {
    const ErrorBox short_box("Tessarin", "Disk full");
    EXPECT_EQ(short_box.lines(), (std::vector<std::string>{"Disk full"}));
    EXPECT_LT(short_box.size().y, 120);

    // Empty text gives no lines at all, not one empty line, so the button's height has to come
    // from something other than the text.
    const ErrorBox empty_box("Tessarin", "");
    EXPECT_TRUE(empty_box.lines().empty());
    EXPECT_GE(empty_box.ok_button().y, 32) << "the button stays below the error sign";
}

TEST_F(ErrorBoxTest, CentresOnAShownParent) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "in the browser the box lies centred over the window below it on the one "
                    "canvas (the screen part's browser tests)";
#endif
    // The parent must be placed and shown before the box is built, since the box takes its
    // position from it in the constructor.
    Window parent("Tessarin", 600, 400);
    SDL_SetWindowPosition(parent.handle(), 200, 150);
    parent.show();
    const ErrorBox box("Tessarin", "Disk full", parent.handle());
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(box.handle(), &x, &y);
    // A 600 by 400 parent at (200, 150) has its centre at (500, 350). The tolerance of 1 absorbs
    // the halving of an odd box size.
    EXPECT_NEAR(x + box.size().x / 2, 200 + 300, 1);
    EXPECT_NEAR(y + box.size().y / 2, 150 + 200, 1);
}

TEST_F(ErrorBoxTest, DismissedByItsKeysAClickOnOkAndTheCloseButtonOnly) {
    struct Case {
        const char* what;
        // A function rather than a ready list, because the window id and OK's rectangle are known
        // only once the case's own box exists. The lambdas capture nothing, so they convert to
        // this plain pointer.
        std::vector<SDL_Event> (*events)(Uint32 box, const SDL_Rect& ok);
        bool dismissed;
    };
    using Events = std::vector<SDL_Event>;
    const Case cases[] = {
        {"Return", [](Uint32 b, const SDL_Rect&) { return Events{key(b, SDLK_RETURN)}; }, true},
        {"keypad Enter", [](Uint32 b, const SDL_Rect&) { return Events{key(b, SDLK_KP_ENTER)}; },
         true},
        {"Space", [](Uint32 b, const SDL_Rect&) { return Events{key(b, SDLK_SPACE)}; }, true},
        {"Escape", [](Uint32 b, const SDL_Rect&) { return Events{key(b, SDLK_ESCAPE)}; }, true},
        {"close button",
         [](Uint32 b, const SDL_Rect&) { return Events{window_event(b, SDL_WINDOWEVENT_CLOSE)}; },
         true},
        {"click on OK",
         [](Uint32 b, const SDL_Rect& ok) {
             return Events{mouse(b, SDL_MOUSEBUTTONDOWN, centre(ok)),
                           mouse(b, SDL_MOUSEBUTTONUP, centre(ok))};
         },
         true},
        {"click on OK's edge",
         [](Uint32 b, const SDL_Rect& ok) {
             // The last pixel that belongs to OK: x + w and y + h are already outside.
             const SDL_Point corner{ok.x + ok.w - 1, ok.y + ok.h - 1};
             return Events{mouse(b, SDL_MOUSEBUTTONDOWN, corner),
                           mouse(b, SDL_MOUSEBUTTONUP, corner)};
         },
         true},
        {"click outside OK",
         [](Uint32 b, const SDL_Rect& ok) {
             // One pixel left of OK, the nearest miss for a mouse.
             const SDL_Point left{ok.x - 1, ok.y + ok.h / 2};
             return Events{mouse(b, SDL_MOUSEBUTTONDOWN, left), mouse(b, SDL_MOUSEBUTTONUP, left)};
         },
         false},
        {"pressed on OK, released beside it",
         [](Uint32 b, const SDL_Rect& ok) {
             // Row y + h is the first one below OK. The press alone must not dismiss; the release
             // has to land on the button too.
             const SDL_Point below{ok.x + 5, ok.y + ok.h};
             return Events{mouse(b, SDL_MOUSEBUTTONDOWN, centre(ok)),
                           mouse(b, SDL_MOUSEMOTION, below), mouse(b, SDL_MOUSEBUTTONUP, below)};
         },
         false},
        // A finger is wider than OK: its tap counts a little beside it, not far away.
        {"a finger's tap just beside OK",
         [](Uint32 b, const SDL_Rect& ok) {
             // Five pixels off the corner both ways. A mouse misses at one pixel, so the touch id
             // is what makes this count.
             const SDL_Point left{ok.x - 5, ok.y - 5};
             return Events{mouse(b, SDL_MOUSEBUTTONDOWN, left, SDL_TOUCH_MOUSEID),
                           mouse(b, SDL_MOUSEBUTTONUP, left, SDL_TOUCH_MOUSEID)};
         },
         true},
        {"a finger's tap far from OK",
         [](Uint32 b, const SDL_Rect&) {
             return Events{mouse(b, SDL_MOUSEBUTTONDOWN, {2, 2}, SDL_TOUCH_MOUSEID),
                           mouse(b, SDL_MOUSEBUTTONUP, {2, 2}, SDL_TOUCH_MOUSEID)};
         },
         false},
        {"pressed beside OK, released on it",
         [](Uint32 b, const SDL_Rect& ok) {
             return Events{mouse(b, SDL_MOUSEBUTTONDOWN, {2, 2}),
                           mouse(b, SDL_MOUSEBUTTONUP, centre(ok))};
         },
         false},
        {"a held Return repeating from before the box",
         [](Uint32 b, const SDL_Rect&) { return Events{key(b, SDLK_RETURN, 1)}; }, false},
        {"another key", [](Uint32 b, const SDL_Rect&) { return Events{key(b, SDLK_a)}; }, false},
        {"Return meant for the window behind",
         [](Uint32, const SDL_Rect&) { return Events{key(kOtherWindow, SDLK_RETURN)}; }, false},
        {"a click in the window behind, where OK would be",
         [](Uint32, const SDL_Rect& ok) {
             return Events{mouse(kOtherWindow, SDL_MOUSEBUTTONDOWN, centre(ok)),
                           mouse(kOtherWindow, SDL_MOUSEBUTTONUP, centre(ok))};
         },
         false},
    };
    // Each case gets a fresh box, since a dismissal would otherwise carry over into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ErrorBox box("Tessarin", "Disk full");
        box.show();
        for (const SDL_Event& event : c.events(box.id(), box.ok_button())) {
            box.handle(event);
        }
        EXPECT_EQ(box.dismissed(), c.dismissed);
    }
}

TEST_F(ErrorBoxTest, PressingOkShowsItPressedUntilThePointerLeaves) {
    ErrorBox box("Tessarin", "Disk full");
    box.show();
    const SDL_Rect ok = box.ok_button();
    // Lies inside the border and the focus ring, and away from the centre where the caption would
    // disturb the colour.
    const SDL_Point inner{ok.x + 6, ok.y + 6};
    box.handle(mouse(box.id(), SDL_MOUSEBUTTONDOWN, centre(ok)));
    EXPECT_TRUE(same_rgb(colour_at(box.face(), inner.x, inner.y), 204, 228, 247));
    // The button is still held here: the motion alone must restore the normal face, and without a
    // release nothing is dismissed.
    box.handle(mouse(box.id(), SDL_MOUSEMOTION, {1, 1}));
    EXPECT_TRUE(same_rgb(colour_at(box.face(), inner.x, inner.y), 225, 225, 225));
    EXPECT_FALSE(box.dismissed());
}

TEST_F(ErrorBoxTest, SwallowsInputForOtherWindowsAndKeepsTheRest) {
    ErrorBox box("Tessarin", "Disk full");
    // Joystick events carry no window id, so their fate has to be decided by their type: a button
    // is input and is dropped, while a new device is news the application still needs.
    SDL_Event joystick_added{};
    joystick_added.type = SDL_JOYDEVICEADDED;
    SDL_Event joystick_button{};
    joystick_button.type = SDL_JOYBUTTONDOWN;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = kOtherWindow;
    struct Case {
        const char* what;
        SDL_Event event;
        ErrorBox::Fate fate;
    };
    const Case cases[] = {
        {"key for the window behind", key(kOtherWindow, SDLK_RETURN), ErrorBox::Fate::dropped},
        {"text for the window behind", text, ErrorBox::Fate::dropped},
        {"click on the window behind", mouse(kOtherWindow, SDL_MOUSEBUTTONDOWN, {5, 5}),
         ErrorBox::Fate::dropped},
        {"closing the window behind", window_event(kOtherWindow, SDL_WINDOWEVENT_CLOSE),
         ErrorBox::Fate::dropped},
        {"joystick button", joystick_button, ErrorBox::Fate::dropped},
        {"the window behind loses the focus",
         window_event(kOtherWindow, SDL_WINDOWEVENT_FOCUS_LOST), ErrorBox::Fate::kept},
        {"the window behind is exposed", window_event(kOtherWindow, SDL_WINDOWEVENT_EXPOSED),
         ErrorBox::Fate::kept},
        {"a joystick comes", joystick_added, ErrorBox::Fate::kept},
        {"the box's own key", key(box.id(), SDLK_a), ErrorBox::Fate::handled},
    };
    // All cases share one box, which works because none of them dismisses it. The order of the
    // cases does not matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(box.handle(c.event), c.fate);
    }
    EXPECT_FALSE(box.dismissed());
}

// The loop: everything but the box's own events and swallowed input is queued again in order;
// a quit request (SIGTERM) ends the box and still reaches the application.
TEST_F(ErrorBoxTest, RunWaitsUntilDismissedAndQueuesTheKeptEventsAgain) {
    // Clears what earlier tests left in the queue, which would otherwise turn up in the list
    // compared at the end.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ErrorBox box("Tessarin", "Disk full");
    // An event type of the application's own, unknown to the box, which must therefore be passed
    // on.
    const Uint32 user = SDL_RegisterEvents(1);
    SDL_Event first = window_event(kOtherWindow, SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_Event swallowed = key(kOtherWindow, SDLK_RETURN);
    SDL_Event second{};
    second.type = user;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event after_box = key(box.id(), SDLK_RETURN);
    // The order matters: the quit request comes before the box's Return, so it is the quit that
    // ends run(). Without an event that dismisses the box, run() would go on waiting.
    for (SDL_Event* e : {&first, &swallowed, &second, &quit, &after_box}) {
        ASSERT_EQ(SDL_PushEvent(e), 1);
    }
    SdlEventSource events;
    box.run(events);
    EXPECT_TRUE(box.dismissed());

    using Seen = std::pair<Uint32, int>; // type, window event
    std::vector<Seen> seen;
    SDL_Event e;
    // SDL_PeepEvents takes from the queue without pumping, so the loop sees what is already queued
    // and ends when that is used up.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (e.type == SDL_POLLSENTINEL ||
            (window_id_of(e) == box.id() && e.type == SDL_WINDOWEVENT)) {
            continue; // the end of a poll, the box's own hiding
        }
        // The second value is meaningful only for window events; for other types it is set to 0 to
        // keep the comparison simple.
        seen.emplace_back(e.type, e.type == SDL_WINDOWEVENT ? e.window.event : 0);
    }
    // Five events went in and four remain. The Return for the other window is gone, which is why
    // SDL_KEYDOWN appears once.
    EXPECT_EQ(seen, (std::vector<Seen>{{SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST},
                                       {user, 0},
                                       {SDL_QUIT, 0},
                                       {SDL_KEYDOWN, 0}}))
        << "the box's Return after the quit request stays queued for the application";
}

// Under a driver that shows nothing no box can be seen or closed: the call returns at once.
TEST_F(ErrorBoxTest, NoBoxWithoutADisplayTheLineGoesToStandardError) {
    // False tells the caller that no box was shown and the message still has to go elsewhere.
    EXPECT_FALSE(try_show_error_box("Tessarin", "Disk full"));
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "standard error cannot be captured under node";
#endif
    ::testing::internal::CaptureStderr();
    // Prints title, colon and text as one line. Capturing starts after the call above, so only
    // this call's output is compared.
    show_error_box("Tessarin", "Disk full");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Tessarin: Disk full\n");
}

} // namespace
} // namespace tessarin::platform
