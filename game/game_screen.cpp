#include "game/game_screen.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace tessarin::game {

namespace {

// The close mark: the inner field of the boxed X, less its first column and row; a finger's
// tap may land up to `reach` pixels beside it.
bool on_close_mark(int x, int y, int reach) {
    return x > 780 - reach && x < 790 + reach && y > 10 - reach && y < 20 + reach;
}

} // namespace

TForm1::TForm1(platform::Application& application, const platform::PictureSet& pictures,
               platform::FontCache& fonts, rules::RandomSource& zufall, const std::string& title,
               SDL_Surface* icon, rules::OpponentKind gegner, ScreenDevices devices)
    : TForm1(application, &pictures, fonts, zufall, title, icon, gegner, devices) {}

TForm1::TForm1(platform::Application& application, platform::FontCache& fonts,
               rules::RandomSource& zufall, const std::string& title, SDL_Surface* icon,
               rules::OpponentKind gegner, ScreenDevices devices)
    : TForm1(application, nullptr, fonts, zufall, title, icon, gegner, devices) {}

TForm1::TForm1(platform::Application& application, const platform::PictureSet* pictures,
               platform::FontCache& fonts, rules::RandomSource& zufall, const std::string& title,
               SDL_Surface* icon, rules::OpponentKind gegner, ScreenDevices devices)
    : application_(application), DXImageList1(pictures), zufall_(zufall), gegner_(gegner),
      window_(title, width, height, icon),
      DXDraw1(window_, {.path = platform::PresentPath::window_surface,
                        .render_driver = {},
                        .clock = devices.clock}),
      labels_(fonts), focus_(window_),
      DXInput1(devices.keyboard != nullptr ? *devices.keyboard : keyboard_,
               devices.focus != nullptr ? *devices.focus : focus_) {
    application_.set_window_handler(window_.id(),
                                    [this](const SDL_Event& e) { handle_window_event(e); });
}

void TForm1::FormCreate() {
    rules::erster_deal(state_, zufall_);
    dealt_ = true;
    if (DXImageList1 != nullptr) {
        create_sprites();
    }
}

void TForm1::take_pictures(const platform::PictureSet& pictures) {
    DXImageList1 = &pictures;
    if (dealt_ && !DXSpriteEngine1) {
        create_sprites();
        for (; moves_without_sprites_ > 0; --moves_without_sprites_) {
            DXSpriteEngine1->move();
        }
    }
}

// The sprites of the board as it stands.
void TForm1::create_sprites() {
    Werte werte{};
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            werte[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(r - 1)] =
                state_.feld(c, r);
        }
    }
    DXSpriteEngine1.emplace(*DXImageList1, werte, state_.spalte, state_.zeile);
    DXSpriteEngine1->set_look(look_);
}

void TForm1::set_look(const Look& look) {
    if (look == look_) {
        return;
    }
    if (DXSpriteEngine1) {
        DXSpriteEngine1->set_look(look);
    }
    look_ = look;
    frame_changed_ = true;
}

void TForm1::spieler_setzen(int anzahl, const std::string& name1, const std::string& name2) {
    state_.anzahl_spieler = anzahl;
    labels_.txt_spieler1.set_text(name1);
    labels_.txt_spieler2.set_text(name2);
    frame_changed_ = true;
}

void TForm1::Show() {
    window_.show();
    window_.take_focus();
    intro_pending_ = true; // said once the names are known (the menu sets them after this)
}

std::string TForm1::take_spoken() {
    if (intro_pending_) {
        intro_pending_ = false;
        const std::string intro = series_text(state_) + " " + where_text(state_, spoken_names());
        spoken_ = spoken_.empty() ? intro : intro + " " + spoken_;
    }
    return std::exchange(spoken_, std::string());
}

ReadOuts TForm1::read_outs() const {
    if (!window_.shown_once()) {
        return {};
    }
    const SpokenNames names = spoken_names();
    return {where_text(state_, names), line_text(state_), scores_text(state_, names),
            series_text(state_)};
}

SpokenNames TForm1::spoken_names() const {
    return {labels_.txt_spieler1.text(), labels_.txt_spieler2.text()};
}

void TForm1::say(const std::string& words) {
    if (words.empty()) {
        return;
    }
    spoken_ += spoken_.empty() ? words : " " + words;
}

void TForm1::set_board_source(BoardSource* source) {
    source_ = source;
    frame_changed_ = true;
}

void TForm1::timer(const platform::TickInfo& info) {
    if (window_.shown_once()) {
        DXTimer1Timer();
        // The next tick starts when its frame is due: it reads the keys then, draws and
        // presents at once, so a key shows in the next frame. (Drawing first and waiting for
        // the slot in the present would show input one period old.)
        if (DXDraw1.ready()) {
            application_.set_next_tick(DXDraw1.next_slot());
        }
        return;
    }
    for (auto n = info.elapsed.count(); n > 0; --n) {
        DXTimer1Timer();
    }
}

void TForm1::DXTimer1Timer() {
    if (source_ != nullptr) {
        online_tick();
        return;
    }
    // 1. The cool-down goes down by one.
    rules::abkuehlen(state_);
    // 2. The input states of this tick.
    DXInput1.update();
    nach_eingabe(eingabe());
}

void TForm1::DXTimer1Timer(const rules::Input& input) {
    rules::abkuehlen(state_);
    nach_eingabe(input);
}

void TForm1::nach_eingabe(const rules::Input& input) {
    // 3. Moves, take and end test for the player to move.
    effekte_.clear();
    const rules::GameState vorher = state_;
    const bool spiel_beendet = rules::regelschritt(state_, input, zufall_, effekte_);
    say(said_after(vorher, state_, effekte_, spoken_names()));
    ausfuehren();
    if (spiel_beendet) {
        // The new board shows from the next tick on; the labels, which lie above the drawing
        // surface, show the new series counters at once.
        if (DXDraw1.ready()) {
            labels_.draw(back_.surface());
            DXDraw1.present(back_.surface());
        }
        return;
    }
    // 4. The computer answers for player 2 in one-player mode, within this tick.
    if (state_.anzahl_spieler == 1 && state_.am_zug == 2) {
        effekte_.clear();
        const rules::GameState vor_antwort = state_;
        rules::Computerspieler(state_, zufall_, effekte_, gegner_);
        say(said_after(vor_antwort, state_, effekte_, spoken_names()));
        ausfuehren();
    }
    // 5. to 8. Animations, clear, draw, present.
    zeichnen();
}

void TForm1::online_tick() {
    DXInput1.update();
    source_->tick(eingabe());
    show_board(source_->board());
    if (std::string notice = source_->notice(); notice != notice_) {
        say(notice);
        notice_ = std::move(notice);
    }
    if (source_->overlay_changed()) {
        frame_changed_ = true;
    }
    zeichnen();
}

void TForm1::show_board(const rules::GameState& target) {
    effekte_.clear();
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            if (state_.feld(c, r) != target.feld(c, r)) {
                effekte_.emplace_back(
                    rules::CellPicture{c, r, rules::bild_name(target.feld(c, r))});
            }
        }
    }
    if (state_.spalte != target.spalte || state_.zeile != target.zeile) {
        effekte_.emplace_back(rules::PointerMoved{target.spalte * BoardView::cell_size,
                                                  target.zeile * BoardView::cell_size});
    }
    const auto score = [this](rules::Label label, int before, int after) {
        if (before != after) {
            effekte_.emplace_back(rules::LabelText{label, std::to_string(after)});
            if (after != 0) { // a new deal's 0 keeps the colour, as in the rules
                effekte_.emplace_back(rules::LabelColour{label, rules::punkte_farbe(after)});
            }
        }
    };
    score(rules::Label::txt_punkte1, state_.punkte1, target.punkte1);
    score(rules::Label::txt_punkte2, state_.punkte2, target.punkte2);
    const auto counter = [this](rules::Label label, int before, int after) {
        if (before != after) {
            effekte_.emplace_back(rules::LabelText{label, std::to_string(after)});
        }
    };
    counter(rules::Label::txt_level, state_.level, target.level);
    counter(rules::Label::txt_spiel, state_.spiel, target.spiel);
    counter(rules::Label::txt_gewonnen, state_.gewonnen, target.gewonnen);
    counter(rules::Label::txt_verloren, state_.verloren, target.verloren);
    const int anzahl = state_.anzahl_spieler;
    const rules::GameState vorher = state_;
    state_ = target;
    state_.anzahl_spieler = anzahl;
    say(said_after(vorher, state_, effekte_, spoken_names()));
    ausfuehren();
}

void TForm1::zeichnen() {
    if (!DXSpriteEngine1) {
        // The pictures are still on their way; the form does not show until they are there.
        ++moves_without_sprites_;
        return;
    }
    DXSpriteEngine1->move();
    if (!window_.shown_once()) {
        return; // nothing is drawn before the window has been shown
    }
    const int frame = DXSpriteEngine1->zeiger().animation.frame();
    if (frame != zeiger_frame_) {
        frame_changed_ = true;
    }
    if (!frame_changed_ && DXDraw1.ready()) {
        // The same frame as last time: keep the pace without copying it again.
        DXDraw1.present(back_.surface(), platform::FrameChange::unchanged);
        return;
    }
    DXSpriteEngine1->draw(back_);
    labels_.draw(back_.surface());
    if (source_ != nullptr) {
        source_->draw_over(back_.surface());
    }
    DXDraw1.present(back_.surface());
    frame_changed_ = false;
    zeiger_frame_ = frame;
}

rules::Input TForm1::eingabe() const {
    const auto& states = DXInput1.states();
    return {states.up(), states.down(), states.left(), states.right(), states.button(1)};
}

void TForm1::ausfuehren() {
    if (effekte_.empty()) {
        return;
    }
    frame_changed_ = true;
    for (const auto& effekt : effekte_) {
        std::visit(
            [this](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (!std::is_same_v<E, rules::LabelText> &&
                              !std::is_same_v<E, rules::LabelColour>) {
                    if (!DXSpriteEngine1) {
                        return; // no pictures yet: the sprites take the board when they come
                    }
                }
                if constexpr (std::is_same_v<E, rules::PointerMoved>) {
                    DXSpriteEngine1->set_zeiger_x(e.x / BoardView::cell_size);
                    DXSpriteEngine1->set_zeiger_y(e.y / BoardView::cell_size);
                } else if constexpr (std::is_same_v<E, rules::CellPicture>) {
                    DXSpriteEngine1->set_wert(e.spalte, e.zeile, state_.feld(e.spalte, e.zeile));
                } else if constexpr (std::is_same_v<E, rules::LabelText>) {
                    labels_[e.label].set_text(e.text);
                } else if constexpr (std::is_same_v<E, rules::LabelColour>) {
                    labels_[e.label].set_text_colour(sdl_colour(e.colour));
                } else if constexpr (std::is_same_v<E, rules::BoardDealt>) {
                    for (int c = 1; c <= 8; ++c) {
                        for (int r = 1; r <= 8; ++r) {
                            DXSpriteEngine1->set_wert(c, r, e.wert(c, r));
                        }
                    }
                }
            },
            effekt);
    }
}

void TForm1::DXDraw1Click(int window_x, int window_y, bool by_touch) {
    // Where the system knows the cursor's screen position, the click counts where the
    // cursor is now, less the window's position; elsewhere the click's own position.
    // The window may show the frame scaled or centred in full screen: the position is
    // mapped back to the frame's pixel first.
    SDL_Point at{window_x, window_y};
    int screen_x = 0;
    int screen_y = 0;
    if (SDL_GetGlobalMouseState(&screen_x, &screen_y) != 0 || screen_x != 0 || screen_y != 0) {
        const SDL_Point origin = window_.position();
        at = {screen_x - origin.x, screen_y - origin.y};
    }
    const SDL_Point pixel = window_.to_picture(at);
    if (on_close_mark(pixel.x, pixel.y, by_touch ? window_.touch_reach() : 0)) {
        if (source_ != nullptr) {
            source_->closing();
        }
        application_.terminate(0);
    }
}

void TForm1::handle_window_event(const SDL_Event& event) {
    DXDraw1.handle_event(event);
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        // A window manager's close command: the start menu is hidden for good by now, so a
        // game screen that merely hid itself would leave a program nobody can reach.
        if (source_ != nullptr) {
            source_->closing();
        }
        application_.terminate(0);
        return;
    }
    if (source_ != nullptr) {
        if (source_->handle_event(window_.to_picture(event))) {
            frame_changed_ = true;
            return;
        }
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) {
        window_.toggle_fullscreen();
        return;
    }
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
        DXDraw1Click(event.button.x, event.button.y, event.button.which == SDL_TOUCH_MOUSEID);
    }
}

void TForm1::handle_application_event(const SDL_Event& event) {
    DXInput1.handle_event(event);
    DXDraw1.handle_event(event);
}

} // namespace tessarin::game
