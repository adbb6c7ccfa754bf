#pragma once

// The game screen: an 800 x 600 borderless window in which the board is played. Its timer
// handler DXTimer1Timer is the frame step: once per tick it runs the rules, carries out their
// display effects, and draws and presents the frame.

#include "game/board_view.h"
#include "game/labels.h"
#include "game/look.h"
#include "game/spoken.h"
#include "platform/draw/back_surface.h"
#include "platform/draw/picture_set.h"
#include "platform/input/input_reader.h"
#include "platform/loop/application.h"
#include "platform/screen/presenter.h"
#include "platform/screen/window.h"
#include "platform/text/font.h"
#include "rules/rules.h"

#include <SDL.h>
#include <optional>
#include <string>

namespace tessarin::game {

// What the game screen reads the time and the keys from: the steady clock, SDL's keyboard and
// its window's focus where not given (a test gives its own, and keeps them alive).
struct ScreenDevices {
    platform::Clock* clock = nullptr;
    const platform::KeyboardSource* keyboard = nullptr;
    const platform::FocusSource* focus = nullptr;
};

// What takes the place of the rules and the keys when the board is played online: the game
// to show, the keys of each tick, and what it draws over the frame (its screens and messages).
class BoardSource {
public:
    virtual ~BoardSource() = default;
    // Once a tick, with the keys as the rules would read them.
    virtual void tick(const rules::Input& keys) = 0;
    // The game to show after the tick.
    virtual const rules::GameState& board() const = 0;
    // Whether what it draws over the frame differs from the last frame's.
    virtual bool overlay_changed() = 0;
    virtual void draw_over(SDL_Surface& frame) = 0;
    // An event of the game's window, mouse positions in the frame's pixels; true when taken.
    virtual bool handle_event(const SDL_Event& event) = 0;
    // The close mark or the window manager's close: the program ends after it.
    virtual void closing() = 0;
    // What its screens over the board say, in words for a screen reader ("" while the board
    // alone shows).
    virtual std::string notice() { return {}; }
};

// The read-outs a player asks for, in words, as the game screen's state has them; all empty
// while the game screen has not shown.
struct ReadOuts {
    std::string where;  // whose move, along which line, the pointer's cell and stone
    std::string line;   // the mover's line, cell by cell
    std::string scores; // both players' scores
    std::string series; // the game's number and the series counters
    friend bool operator==(const ReadOuts&, const ReadOuts&) = default;
};

class TForm1 {
public:
    static constexpr int width = 800;
    static constexpr int height = 600;

    // Creates the hidden window and registers its events with the application. The pictures,
    // fonts and random source must outlive the form. `gegner` is the computer that plays
    // player 2 in one-player mode, for the whole run.
    TForm1(platform::Application& application, const platform::PictureSet& pictures,
           platform::FontCache& fonts, rules::RandomSource& zufall, const std::string& title,
           SDL_Surface* icon, rules::OpponentKind gegner = rules::OpponentKind::greedy,
           ScreenDevices devices = {});
    // The same before its pictures have arrived (take_pictures); it may not be shown until then.
    TForm1(platform::Application& application, platform::FontCache& fonts,
           rules::RandomSource& zufall, const std::string& title, SDL_Surface* icon,
           rules::OpponentKind gegner = rules::OpponentKind::greedy, ScreenDevices devices = {});

    // The first deal; creates the 66 sprites (once the pictures are there).
    void FormCreate();
    // The pictures, where the form was made without them; they must outlive it. The sprites
    // come as they would have, their animations as far on as the ticks since the deal took
    // them.
    void take_pictures(const platform::PictureSet& pictures);
    bool has_pictures() const { return DXImageList1 != nullptr; }
    // From the start menu's Start: the number of players and the names.
    void spieler_setzen(int anzahl, const std::string& name1, const std::string& name2);
    void Show();
    // From now on the board shows what `source` says, and the keys go to it (null: the rules
    // and the keys again). The source must outlive the form or be taken away first.
    void set_board_source(BoardSource* source);
    // The player's look of the board (clear stones, still pointer), from now on; before
    // FormCreate it is kept for the first deal. Nothing the rules or the computer see changes.
    void set_look(const Look& look);

    // The application's idle tick. While the window has never been shown the ticks change
    // nothing but the cool-down and the animation positions, so the application may tick
    // rarely then: the elapsed milliseconds are caught up here, one frame step each.
    void timer(const platform::TickInfo& info);
    // The frame step of one tick.
    void DXTimer1Timer();
    // The same frame step with the tick's input states given rather than read from the
    // keyboard and joystick, for driving the screen without either (headless tests).
    void DXTimer1Timer(const rules::Input& input);
    // A click on the drawing surface: the close mark in the top-right corner ends the program.
    // The position is the window's (screen pixels), mapped back to the frame's pixels here.
    void DXDraw1Click(int window_x, int window_y, bool by_touch = false);
    // Events that belong to no window: joysticks coming and going, render resets.
    void handle_application_event(const SDL_Event& event);

    const rules::GameState& state() const { return state_; }
    // What changed since the last call, in words (steps, takes, game ends, the online
    // screens' notices); "" when nothing did.
    std::string take_spoken();
    ReadOuts read_outs() const;
    const GameLabels& labels() const { return labels_; }
    // The board's sprites; there are none before FormCreate.
    const BoardView& board_view() const { return *DXSpriteEngine1; }
    platform::Window& window() { return window_; }
    const platform::BackSurface& back_surface() const { return back_; }

private:
    TForm1(platform::Application& application, const platform::PictureSet* pictures,
           platform::FontCache& fonts, rules::RandomSource& zufall, const std::string& title,
           SDL_Surface* icon, rules::OpponentKind gegner, ScreenDevices devices);
    void create_sprites();
    void handle_window_event(const SDL_Event& event);
    rules::Input eingabe() const;
    void nach_eingabe(const rules::Input& input); // steps 3 to 8, once the input is known
    void ausfuehren();  // carries out the display effects of this tick, in order
    void zeichnen();    // steps 5 to 8: move, clear, draw, present
    void online_tick(); // a tick of online play: the source's board, then draw
    void show_board(const rules::GameState& target); // the effects that lead to `target`
    SpokenNames spoken_names() const;
    void say(const std::string& words);

    platform::Application& application_;
    const platform::PictureSet* DXImageList1;
    rules::RandomSource& zufall_;
    rules::Opponent gegner_;
    rules::GameState state_;
    rules::Effects effekte_;

    platform::Window window_;
    platform::Presenter DXDraw1;
    platform::BackSurface back_;
    std::optional<BoardView> DXSpriteEngine1;
    bool dealt_ = false;
    long moves_without_sprites_ = 0; // the sprites' steps since the deal, before the pictures
    GameLabels labels_;
    platform::SdlKeyboard keyboard_;
    // Keys count while the game's window has the keyboard focus (in the browser, where the
    // windows share one canvas: while it is the one on top).
    class WindowFocus final : public platform::FocusSource {
    public:
        explicit WindowFocus(const platform::Window& window) : window_(window) {}
        bool has_focus() const override { return window_.has_keyboard_focus(); }

    private:
        const platform::Window& window_;
    };
    WindowFocus focus_;
    platform::InputReader DXInput1;

    BoardSource* source_ = nullptr;
    Look look_;
    std::string spoken_;         // said since the last take_spoken
    std::string notice_;         // the board source's notice last said
    bool intro_pending_ = false; // the opening words are due once the names are known
    bool frame_changed_ = true;  // the frame differs from the last one presented
    int zeiger_frame_ = -1;      // the pointer's frame in the last frame presented
};

} // namespace tessarin::game
