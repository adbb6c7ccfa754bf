// Online play on the game screen: the session (online/client/session.h) polled from the
// game's ticks, and thin screens over the frame for each of its stages.

#include "online_screens/online_play.h"

#include "game/game_screen.h"
#include "game/labels.h"
#include "menu/menu.h"
#include "online/client/session.h"
#include "online/protocol/codec.h"
#include "online/protocol/names.h"
#include "online_screens/online_address.h"
#include "online_screens/online_line_end.h"
#include "online_screens/online_seat_keeper.h"
#include "online_screens/play_words.h"
#include "platform/controls/edit_field.h"
#include "platform/controls/label.h"
#include "platform/loop/application.h"
#include "platform/screen/surface_ops.h"
#include "platform/text/font.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace tessarin::app {

static_assert(menu::kMaxNameCharacters == online::kMaxNameCharacters,
              "the start menu's name fields take the names online play accepts");

namespace {

using online::Stage;
using platform::Align;
using platform::Label;
using platform::LabelBorder;
using platform::LabelStyle;
using Millis = std::chrono::milliseconds;

constexpr SDL_Color kGreen{0, 128, 0, 255};
constexpr SDL_Color kWhite{255, 255, 255, 255};

// One clock serves the whole screen: the session's polls, a new invite and the blinking caret all
// count the milliseconds since SDL started.
Millis now() {
    return Millis(SDL_GetTicks64());
}

LabelStyle text_style(platform::FontCache& fonts, bool bold, int height) {
    return LabelStyle{
        fonts.get({"Arial", bold, height}), game::clSilver,   game::clBlack, Align::center,
        platform::VerticalAlign::middle,    LabelBorder::none};
}

LabelStyle button_style(platform::FontCache& fonts) {
    return LabelStyle{fonts.get({"Arial", true, 16}),
                      kWhite,
                      kGreen,
                      Align::center,
                      platform::VerticalAlign::middle,
                      LabelBorder::sunken};
}

platform::EditFieldStyle field_style(platform::FontCache& fonts) {
    platform::EditFieldStyle style;
    style.font = fonts.get({"Arial", true, 16});
    style.text_colour = kWhite;
    style.background = kGreen;
    style.max_characters = online::kMaxNameCharacters;
    return style;
}

// layout() hands over every label's text each time it runs, so a label whose text has not changed
// is left alone.
void set(Label& label, const std::string& text) {
    if (label.text() != text) {
        label.set_text(text);
    }
}

// The session's stage steers the whole object. tick() and the page's hidden poll move the session
// on, entered() does what a new stage needs once, and layout() turns the stage into label texts,
// which draw_over(), notice() and the page's own controls then show. While the stage is playing,
// only the banner lies over the board.
class OnlineScreen final : public game::BoardSource, public OnlinePlay {
public:
    // A bad server or invite throws from the initializers, before the body registers anything, so
    // a failed start leaves neither a callback nor a board source behind. The session takes the
    // keeping out of kept_, while the keeper itself stays in kept_.
    OnlineScreen(const OnlineRequest& request, platform::Application& application,
                 platform::FontCache& fonts, game::TForm1& screen)
        : application_(application), screen_(screen), server_(server_of(request)),
          join_(join_of(request)), kept_(keep_seat_for(request, join_)),
          session_(online::connection_maker(server_.host, server_.port,
                                            server_.secure ? online::Security::tls
                                                           : online::Security::plain),
                   join_, now(), std::move(kept_.keeping)),
          title_({50, 140, 700, 40}, "", text_style(fonts, true, 24)),
          line1_({50, 210, 700, 24}, "", text_style(fonts, false, 16)),
          line2_({50, 240, 700, 24}, "", text_style(fonts, true, 16)),
          line3_({50, 290, 700, 24}, "", text_style(fonts, false, 16)),
          line4_({50, 320, 700, 40}, "", text_style(fonts, true, 27)),
          hint_({50, 370, 700, 24}, "", text_style(fonts, false, 13)),
          button_a_({230, 420, 150, 32}, "", button_style(fonts)),
          button_b_({420, 420, 150, 32}, "", button_style(fonts)),
          banner_({20, 270, 760, 60}, "",
                  LabelStyle{fonts.get({"Arial", true, 19}), game::clSilver, game::clBlack,
                             Align::center, platform::VerticalAlign::middle, LabelBorder::sunken}),
          field_({300, 246, 200, 24}, online::default_name(1), field_style(fonts)) {
        // From here on the screen and the page's callbacks hold this object's plain address, so it
        // must not move, and the destructor has to take each of them back.
        screen_.set_board_source(this);
        // A page that goes keeps its seat: its line closes, the friend is told of it, and the
        // page that comes back (reloaded, or from the browser's cache) resumes.
        when_page_goes([this] { session_.drop_line(); });
        // One who chose to leave for another address leaves, as by the close mark.
        when_page_leaves([this] { session_.leave(); });
        // Only poll() runs while the page is hidden: keys and the page's buttons are handled in
        // tick() alone.
        while_page_hidden([this] { poll(); });
    }

    ~OnlineScreen() override {
        // Empty functions replace the callbacks before the members they use are destroyed; the
        // page's entry points test for an empty function before calling.
        while_page_hidden({});
        when_page_goes({});
        when_page_leaves({});
        tell_page_game_shown(false);
        screen_.set_board_source(nullptr);
    }

    // BoardSource
    void tick(const rules::Input& keys) override {
        // The poll comes first, so that the buttons and keys of this tick act on the stage the
        // poll has just led to.
        poll();
        take_page_actions();
        session_.steer(keys);
        const online::Names& names = session_.game().names();
        // The names go to the screen only once the game is seated, and again only when they differ
        // from the last pair passed on; without names_ they would be set anew on every tick.
        if (session_.game().seated() && !(names == names_)) {
            names_ = names;
            screen_.spieler_setzen(2, names.first, names.second);
        }
    }

    const rules::GameState& board() const override {
        // Until the session has its first state, the screen's own state stands in, so the caller
        // gets a valid board at any stage.
        return session_.game().has_state() ? session_.game().shown() : screen_.state();
    }

    bool overlay_changed() override {
        // Asking also uses up the change: the look is stored as it is compared, so a second call
        // straight after reports nothing new. The caret is compared apart from the look because it
        // blinks with time alone.
        const std::string look = layout();
        const bool caret = field_.caret_shown(now());
        const bool changed = look != last_look_ || caret != last_caret_;
        last_look_ = look;
        last_caret_ = caret;
        return changed;
    }

    void draw_over(SDL_Surface& frame) override {
        const Stage stage = session_.stage();
        if (stage == Stage::playing) {
            if (!banner_.text().empty()) {
                banner_.draw(frame);
            }
            return;
        }
        // Outside play the black fill hides the board entirely, and the labels show what the last
        // layout() put in them.
        SDL_FillRect(&frame, nullptr, platform::map_colour(frame, game::clBlack));
        for (const Label* label :
             {&title_, &line1_, &line2_, &line3_, &line4_, &hint_, &button_a_, &button_b_}) {
            if (!label->text().empty()) {
                label->draw(frame);
            }
        }
        if (stage == Stage::names) {
            field_.draw(frame, now());
        }
    }

    bool handle_event(const SDL_Event& event) override {
        const Stage stage = session_.stage();
        if (stage == Stage::playing) {
            // No event is claimed during play, when neither the buttons nor the name field are on
            // the frame.
            return false;
        }
        // Enter is kept from the name field so that it reaches action_a() below and sends the
        // name. Escape is offered to the field first; if it comes through, action_b() does nothing
        // at the names stage.
        const bool enter = event.type == SDL_KEYDOWN && (event.key.keysym.sym == SDLK_RETURN ||
                                                         event.key.keysym.sym == SDLK_KP_ENTER);
        if (stage == Stage::names && !enter && field_.handle_event(event)) {
            field_.set_focus(true);
            return true;
        }
        if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
            // A button without text is not drawn but still has its rectangle, so its text is
            // tested before the position. Otherwise a click on an empty spot would press it.
            if (!button_a_.text().empty() && button_a_.contains(event.button.x, event.button.y)) {
                action_a();
                return true;
            }
            if (!button_b_.text().empty() && button_b_.contains(event.button.x, event.button.y)) {
                action_b();
                return true;
            }
            return false;
        }
        // Repeats of a held key are passed over, as one long press of Enter could otherwise act
        // again in the stage that follows.
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                action_a();
                return true;
            }
            if (key == SDLK_ESCAPE) {
                action_b();
                return true;
            }
        }
        return false;
    }

    void closing() override { session_.leave(); }

    // The screen's words over the board, for the page's live region; while the board shows
    // alone, only what is amiss with the line or the friend.
    std::string notice() override {
        layout(); // the labels of this tick's stage, as the frame will show them
        if (session_.stage() == Stage::playing) {
            return lost_line_notice(session_.reconnecting(), session_.friend_away(),
                                    session_.friend_name());
        }
        std::string words;
        // The hint and the buttons are left out. At the names stage with a friend called Ann the
        // result is "Your name Your friend: Ann".
        for (const Label* label : {&title_, &line1_, &line2_, &line3_, &line4_}) {
            if (!label->text().empty()) {
                words += (words.empty() ? "" : " ") + label->text();
            }
        }
        return words;
    }

    // OnlinePlay
    void finish() override {
        // closing() or action_b() may have left already; leaving here as well covers a loop that
        // ended in some other way.
        session_.leave();
        let_the_line_close(session_);
    }

private:
    // This and join_of() are static because they run in the initializer list, before most members
    // exist.
    static ServerAddress server_of(const OnlineRequest& request) {
        // As the command line or the page gave it.
        const auto server = parse_server(request.server);
        if (!server) {
            throw std::runtime_error("'" + request.server + "' is not a server's address and port");
        }
        return *server;
    }

    // A bare token becomes a join with an empty code. Anything else goes through parse_invite(),
    // and text it cannot read ends the start with an exception.
    static std::optional<online::Join> join_of(const OnlineRequest& request) {
        if (request.kind != OnlineRequest::Kind::join) {
            return std::nullopt; // a new room, or the kept seat alone
        }
        // The page's address gives the room's token alone.
        if (online::valid_token(request.invite)) {
            return online::Join{request.invite, {}};
        }
        const auto invite = parse_invite(request.invite);
        if (!invite) {
            throw std::runtime_error("'" + request.invite + "' is not an invite link or code");
        }
        return online::Join{invite->token, invite->code};
    }

    // The line, its stage, and the words the page shows beside the game: from the ticks, and
    // while the page is hidden.
    void poll() {
        // The stages before and after the poll are compared, so entered() runs once per change. A
        // stage changed outside this poll is not noticed here, which is why action_a() calls
        // entered() itself after a new invite.
        const Stage before = session_.stage();
        session_.poll(now());
        const Stage stage = session_.stage();
        if (stage != before) {
            entered(stage);
        }
        // The status is built afresh each time. Outside play it keeps its defaults, so the end of
        // play empties the banner and takes the turn off the page.
        PlayStatus status;
        if (stage == Stage::playing) {
            status.notice = lost_line_notice(session_.reconnecting(), session_.friend_away(),
                                             session_.friend_name());
            if (session_.game().has_state()) {
                const int to_move = session_.game().shown().am_zug;
                status.turn = whose_move(to_move, session_.player(), session_.friend_name());
                // Both are player numbers: with am_zug 2, player 2 has the turn and player 1 reads
                // the friend's name in whose_move().
                status.own_turn = to_move == session_.player();
                status.side = session_.player();
            }
        }
        set(banner_, status.notice);
        // This runs on every tick, so the page is told only of differences.
        if (!(status == status_)) {
            status_ = status;
            show_play_status(status);
        }
        const bool shown = stage == Stage::playing;
        // game_told_ starts as false: the page hears nothing until play begins, then true, and
        // false once play ends.
        if (shown != game_told_) {
            game_told_ = shown;
            tell_page_game_shown(shown);
        }
    }

    // The page's own buttons over the screen (touch screens), as the drawn ones.
    void take_page_actions() {
        const PageAction action = take_page_action();
        if (action.kind == PageAction::Kind::button_a) {
            // action_a() reads the name from field_, so the text typed in the page must be there
            // first. The page's "aAnn" arrives as button a with the name "Ann", which then goes to
            // set_name().
            if (session_.stage() == Stage::names) {
                field_.set_text(action.name);
            }
            action_a();
        } else if (action.kind == PageAction::Kind::button_b) {
            action_b();
        }
    }

    // In the browser the link is the page's own address with the token as its fragment. On the
    // desktop page_invite_link() returns an empty string and the link is made from the server's
    // address.
    std::string link() const {
        const std::string page = page_invite_link(session_.room_token());
        return page.empty() ? invite_link(server_, session_.room_token()) : page;
    }

    void entered(Stage stage) {
        if (stage == Stage::waiting) {
            const std::string code = session_.code();
            // in_page_ tells layout() whether the page already shows the invite. On the desktop
            // show_invite() returns false, so the link and code are drawn here.
            in_page_ = show_invite(link(), code);
            // On a terminal the invite is at hand to copy too.
            std::printf("Invite link: %s\nCode: %s\n", link().c_str(), code.c_str());
            // Output to a pipe or file is held in a buffer, and without the flush the invite could
            // appear there much too late.
            std::fflush(stdout);
        } else if (in_page_) {
            hide_invite();
            in_page_ = false;
        }
        if (stage == Stage::left || stage == Stage::closed || stage == Stage::failed) {
            std::printf("Online: %s\n", session_.message().c_str());
            std::fflush(stdout);
        }
        if (stage == Stage::names) {
            // Any player number other than 2 gets the first player's default name.
            const std::string name = online::default_name(session_.player() == 2 ? 2 : 1);
            field_.set_default_text(name);
            field_.set_text(name);
            // With the whole default selected, typing replaces it, while Enter alone accepts it.
            field_.select_all();
            // If the page's own controls showed the previous screen, the drawn field does not take
            // the focus. show_on_page() drops it later if the page takes over only with this
            // screen.
            field_.set_focus(!page_screen_shown_);
            name_hint_.clear();
        } else {
            field_.set_focus(false);
        }
        // The next waiting screen must offer "Copy link" again, not "Copied".
        copied_ = false;
    }

    // Sets the labels for the stage; the text of all of them tells whether the look changed.
    std::string layout() {
        // All texts start empty and a stage fills in only its own, so whatever the previous stage
        // showed is cleared by the set() calls below.
        std::string a;
        std::string b;
        std::string t;
        std::string l1;
        std::string l2;
        std::string l3;
        std::string l4;
        std::string h;
        switch (session_.stage()) {
        case Stage::connecting:
            t = "Connecting\u2026";
            l1 = "to the game server at " + server_.text();
            b = "Cancel";
            break;
        case Stage::waiting:
            t = "Waiting for your friend\u2026";
            if (!in_page_) {
                l1 = "Send your friend this link:";
                l2 = link();
                l3 = "or read them the code:";
                l4 = session_.code();
                h = "(they start tessarin --join " + session_.code() + ")";
                a = copied_ ? "Copied" : "Copy link";
            }
            b = "Cancel";
            break;
        case Stage::names:
            t = "Your name";
            l3 = "Your friend: " + session_.friend_name();
            h = name_hint_;
            a = "Start";
            break;
        case Stage::playing:
            // The other labels keep their old texts on this early return. They stay unseen, since
            // draw_over(), handle_event() and notice() do not use them during play.
            show_on_page({});
            return "playing\n" + banner_.text();
        case Stage::left:
            t = session_.message();
            l1 = "Invite a friend again, or close the game.";
            a = "New invite";
            b = "Close";
            break;
        case Stage::closed:
        case Stage::failed:
            t = session_.stage() == Stage::failed ? "No online game" : "The game is over";
            l1 = session_.message();
            b = "Close";
            break;
        }
        set(title_, t);
        set(line1_, l1);
        set(line2_, l2);
        set(line3_, l3);
        set(line4_, l4);
        set(hint_, h);
        set(button_a_, a);
        set(button_b_, b);
        // The field keeps its last text after the names stage, so the page is given an empty one
        // in the other stages.
        const std::string name = session_.stage() == Stage::names ? field_.text() : "";
        show_on_page({t, join_lines({l1, l2, l3, l4, h}), name, field_default(), a, b});
        // One button alone stands in the middle.
        button_a_.move_to(b.empty() ? 325 : 230, 420);
        button_b_.move_to(a.empty() ? 325 : 420, 420);
        // The caret and anchor belong to the look: moving the caret or extending the selection
        // changes no text, yet the frame must be drawn again.
        return t + '\n' + l1 + '\n' + l2 + '\n' + l3 + '\n' + l4 + '\n' + h + '\n' + a + '\n' + b +
               '\n' + field_.text() + '\n' + std::to_string(field_.state().caret()) + ',' +
               std::to_string(field_.state().anchor());
    }

    std::string field_default() const {
        return session_.stage() == Stage::names
                   ? online::default_name(session_.player() == 2 ? 2 : 1)
                   : std::string();
    }

    // Empty lines are dropped, so the page's text has no gaps: at the names stage without a hint
    // only the friend's line remains.
    static std::string join_lines(std::initializer_list<std::string> lines) {
        std::string text;
        for (const std::string& line : lines) {
            if (!line.empty()) {
                text += (text.empty() ? "" : "\n") + line;
            }
        }
        return text;
    }

    // The screen as the page shows it with its own controls, where it does (touch screens);
    // the drawn name field then leaves the keys to the page's.
    void show_on_page(const PageScreen& screen) {
        // layout() comes here each time it runs, so the page is called only for a screen that
        // differs from the last. A page that declined one is not asked again until it changes.
        if (screen == page_screen_) {
            return;
        }
        page_screen_ = screen;
        page_screen_shown_ = show_page_screen(screen);
        if (page_screen_shown_ && field_.has_focus()) {
            field_.set_focus(false);
        }
    }

    // Copy link, Start, New invite (and Enter).
    void action_a() {
        switch (session_.stage()) {
        case Stage::waiting:
            if (!in_page_) {
                // SDL returns 0 on success, so the button reads "Copied" only when the link did
                // reach the clipboard.
                copied_ = SDL_SetClipboardText(link().c_str()) == 0;
            }
            break;
        case Stage::names:
            // A refused name leaves the field as it is, and the reason, worked out from the same
            // text, appears as the hint at the next layout().
            if (!session_.set_name(field_.text())) {
                name_hint_ = online::name_problem_text(
                    online::name_problem(field_.text(), session_.player()));
            } else {
                field_.set_focus(false);
            }
            break;
        case Stage::left:
            // The stage changes here, outside poll(), whose next comparison would already start
            // from the new stage. Without the call to entered(), the new invite would be neither
            // printed nor offered to the page.
            session_.new_invite(now());
            entered(session_.stage());
            break;
        default:
            break;
        }
    }

    // Cancel and Close (and Escape).
    void action_b() {
        // The names and playing stages are left out, so neither Escape nor the page's second
        // button can end the program there.
        switch (session_.stage()) {
        case Stage::connecting:
        case Stage::waiting:
        case Stage::left:
        case Stage::closed:
        case Stage::failed:
            session_.leave();
            application_.terminate(0);
            break;
        default:
            break;
        }
    }

    platform::Application& application_;
    game::TForm1& screen_;
    // Members are built in this order: kept_ needs join_, and session_ needs all three above it.
    // They are destroyed in reverse, so the session is gone before the keeper it uses.
    ServerAddress server_;
    std::optional<online::Join> join_;
    KeptPlace kept_; // before the session, which keeps its seat there
    online::Session session_;
    online::Names names_{"", ""};
    Label title_;
    Label line1_;
    Label line2_;
    Label line3_;
    Label line4_;
    Label hint_;
    Label button_a_;
    Label button_b_;
    Label banner_;
    platform::EditField field_;
    std::string name_hint_;
    bool in_page_ = false;
    bool copied_ = false;
    // status_, game_told_ and page_screen_ hold what the page was last told, and new values are
    // compared with them before the page is called again.
    PlayStatus status_;
    bool game_told_ = false;
    PageScreen page_screen_;
    bool page_screen_shown_ = false;
    std::string last_look_;
    bool last_caret_ = false;
};

} // namespace

// The application and the screen are held by reference and the destructor still calls the screen,
// so both must outlive the returned object.
std::unique_ptr<OnlinePlay> start_online_play(const OnlineRequest& request,
                                              platform::Application& application,
                                              platform::FontCache& fonts, game::TForm1& screen) {
    return std::make_unique<OnlineScreen>(request, application, fonts, screen);
}

} // namespace tessarin::app
