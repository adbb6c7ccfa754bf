#pragma once

// The start menu: a borderless window with the title picture, where the players choose one or
// two players, edit their names and click Start. The menu then hides itself, shows the game
// screen and hands it the number of players and the names.

#include "menu/title_picture.h"
#include "platform/controls/edit_field.h"
#include "platform/controls/label.h"
#include "platform/loop/application.h"
#include "platform/loop/sdl_handles.h"
#include "platform/screen/presenter.h"
#include "platform/screen/window.h"
#include "platform/text/font.h"

#include <SDL.h>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace tessarin::menu {

// Colours as the window toolkit names them; clWindow as a standard colour scheme has it.
inline constexpr SDL_Color clWindow{255, 255, 255, 255};
inline constexpr SDL_Color clWhite{255, 255, 255, 255};
inline constexpr SDL_Color clLime{0, 255, 0, 255};
inline constexpr SDL_Color clGreen{0, 128, 0, 255};

// The longest name a field takes, in characters: online play's limit too, so that a name
// typed here is one the server accepts.
inline constexpr std::size_t kMaxNameCharacters = 32;

inline constexpr int client_width = 638;
inline constexpr int client_height = 476;

// What start-up gives the start menu.
struct MenuSettings {
    std::string title = "Tessarin";      // the window's title (the window has no frame to show it)
    SDL_Surface* icon = nullptr;         // the window icon, copied; may be null
    std::filesystem::path title_picture; // title.bmp of the picture set
    std::string home_page_url;           // offered by FormCreate; empty: none
    // Called by Start, in this order: the game screen is shown, then it gets the players.
    std::function<void()> show_game;
    std::function<void(int anzahl, const std::string& name1, const std::string& name2)>
        spieler_setzen;
    // The clock that paces the menu's presents; the steady clock when null (tests give their own).
    platform::Clock* clock = nullptr;
};

class TForm2 {
public:
    // Creates the window (hidden) and its controls and registers the menu's event handler with
    // the application; the application must outlive the menu. FormCreate is not run here:
    // start-up calls it, directly or through queue_form_create(). Throws TitlePictureError when
    // the title picture is missing or unreadable, FontError without a bold Arial-compatible
    // font, SdlError when the window cannot be created.
    TForm2(platform::Application& app, MenuSettings settings);
    ~TForm2();
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    // Hides the name fields and Start, then offers the home page when one is set (the desktop
    // opens it in the browser, the browser's page shows a link to it). An error of the
    // launcher (platform::UrlOpenError) reaches the caller with the controls already hidden;
    // the menu works on.
    void FormCreate();
    // "1" clicked: one player; "2" goes, name 1 and Start come, name 1 gets the focus.
    void StaticText2Click();
    // "2" clicked: two players; "1" goes, both names and Start come, name 1 gets the focus.
    void StaticText3Click();
    // "Start" clicked: takes the names, hides the menu, shows the game screen and hands it the
    // number of players and the names ("Computer" for player 2 with one player).
    void StaticText6Click();

    // Runs FormCreate from the application's event loop, inside its error handling: an error
    // then shows in the application's error box and the loop goes on. Call before run().
    void queue_form_create();

    // Shows the window. While a queued FormCreate has not run yet, the window comes only after
    // it (and after its error box, if any), as a form shows once it has been created.
    void show();
    bool visible() const { return window_.visible(); }
    platform::Window& window() { return window_; }

    // The menu window's events (registered with the application by the constructor); pass the
    // application's render reset events here too. Mouse positions are the window's; they are
    // mapped back to the menu's pixels here, before any control sees them. F11 switches
    // full screen on and off.
    void handle_event(const SDL_Event& event);

    // From the application's tick: redraws and presents the menu when something changed since
    // the last present (a click, a key, text, the caret's blink). `now` is SDL's millisecond
    // clock (SDL_GetTicks64). Does nothing while the menu is hidden.
    void idle(std::chrono::milliseconds now);
    void idle();

    // Draws the menu as it stands into its 638 x 476 frame and returns the frame.
    const SDL_Surface& render(std::chrono::milliseconds now);

    int anzahl = 0;
    std::string name1;
    std::string name2;

private:
    platform::Application& app_;
    MenuSettings settings_;
    platform::FontCache fonts_;
    platform::Window window_;
    platform::Presenter presenter_;
    platform::SurfaceHandle background_; // Image1 on the window colour, client-area sized
    platform::SurfaceHandle frame_;

public:
    // The controls, in tab order.
    platform::Label StaticText1;
    platform::Label StaticText2;
    platform::Label StaticText3;
    platform::Label StaticText4;
    platform::EditField Edit1;
    platform::Label StaticText5;
    platform::EditField Edit2;
    platform::Label StaticText6;

private:
    void on_mouse_down(const SDL_Event& event);
    void on_mouse_up(const SDL_MouseButtonEvent& button);
    void on_key_down(const SDL_Event& event);
    void on_key_up(const SDL_KeyboardEvent& key);
    platform::EditField* focused_field();
    void focus(platform::EditField* field, bool select_all);
    void focus_next(bool backwards);
    void queue_own_event(Sint32 step);
    void run_own_event(Sint32 step);

    using ClickHandler = void (TForm2::*)();
    struct Clickable {
        platform::Label* label;
        ClickHandler handler;
    };
    const Clickable* clickable_at(int x, int y) const;

    std::array<Clickable, 3> clickables_;
    const Clickable* pressed_ = nullptr; // where the left button went down
    bool enter_pressed_ = false;         // Enter went down in a name field
    Uint32 own_event_ = 0;               // SDL event type of the menu's own queued steps
    bool create_queued_ = false;
    bool show_after_create_ = false;
    bool changed_ = true;
    bool caret_drawn_ = false;
};

} // namespace tessarin::menu
