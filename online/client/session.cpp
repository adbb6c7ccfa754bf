/*
 * Carries a player through an online game, from asking for a seat to the end, across lines that
 * break and are made anew. poll() drives it: it hands the line's messages to take(), which lets
 * game_ digest them and then moves the stage on, and afterwards it looks at whether the line has
 * ended. steer() turns keys into moves that game_ numbers and the line sends. The resume token
 * decides what a new line asks for, and the keeper, if there is one, is told when the seat changes
 * or is over.
 */
#include "online/client/session.h"

#include "online/protocol/names.h"

#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

namespace tessarin::online {

namespace {

std::string error_text(const Error& e) {
    switch (e.why) {
    case ErrorCode::version:
        return "This Tessarin plays online version " + std::to_string(kProtocolVersion) +
               ", the server version " + std::to_string(e.version) + ": please update Tessarin.";
    case ErrorCode::no_room:
        return "There is no game for this invite: it has ended, or the link or code is "
               "mistyped.";
    case ErrorCode::room_full:
        return "That game already has two players.";
    case ErrorCode::throttled:
        return "Too many codes were tried from here: wait a minute and try again.";
    case ErrorCode::busy:
        return "The server is busy: try again later.";
    // Shares the text after the switch, which also answers for a value without a case.
    case ErrorCode::order:
        break;
    }
    return "The server did not accept this game's request.";
}

} // namespace

// The addresses are created once, with the maker, and shared by the lines it makes, so a reconnect
// gets the same object as the first try.
LineMaker connection_maker(const std::string& host, std::uint16_t port, Security security) {
    return [host, port, security,
            remembered = std::make_shared<ResolvedAddresses>()]() -> std::unique_ptr<Line> {
        return std::make_unique<ConnectionLine>(host, port, security, remembered);
    };
}

Session::Session(LineMaker make, std::optional<Join> join, Millis now, SeatKeeping kept)
    : make_(std::move(make)), join_(std::move(join)), kept_(std::move(kept)) {
    // Token and name must be in place before open(), which chooses Resume by the token. A kept
    // seat is thus tried before the join.
    if (kept_.resume) {
        resume_token_ = kept_.resume->resume;
        chosen_name_ = kept_.resume->name;
        resuming_kept_ = true;
    }
    open(now);
}

// Hello goes first, then one request. The token outranks the join, so once a seat was given a new
// line resumes it instead of joining or creating again.
void Session::open(Millis) {
    line_ = make_();
    line_->send(Hello{});
    if (!resume_token_.empty()) {
        line_->send(Resume{resume_token_});
    } else if (join_) {
        line_->send(*join_);
    } else {
        line_->send(Create{});
    }
}

void Session::poll(Millis now) {
    line_->poll();
    // Messages come before the look at the link: a closing status or an error that arrived just
    // before the line ended sets the stage, and the end is then not taken for a lost line.
    for (const Message& m : line_->take_received()) {
        take(m, now);
    }
    if (line_->link() != Link::closed || leaving_ || stage_ == Stage::left ||
        stage_ == Stage::closed || stage_ == Stage::failed) {
        return;
    }
    // Not done through close(), which would make the keeper forget the seat the other window still
    // needs.
    if (line_->close_code() == kCloseSeatTakenElsewhere) {
        // The same seat resumed by another program or tab of this player: that one plays on.
        if (kept_.keeper != nullptr) {
            kept_.keeper->let_go();
        }
        stage_ = Stage::closed;
        message_ = "This game goes on in another window or tab.";
        reconnecting_ = false;
        return;
    }
    // A first line (or the first try of a kept seat, which has another way to go) that ends
    // without a seat: the server is not there.
    if (resume_token_.empty() || (resuming_kept_ && !kept_.only_resume)) {
        const std::string why = line_->error();
        fail("The server cannot be reached" + (why.empty() ? std::string(".") : ": " + why + "."));
        return;
    }
    lost(now);
}

// Called by poll() for as long as the line is closed. The first call sets both times to now, so it
// opens a new line at once; later tries keep kRetryPause between them. away_since_ stays put
// through failed tries, since only a full state or an end of the game clears reconnecting_.
void Session::lost(Millis now) {
    if (!reconnecting_) {
        reconnecting_ = true;
        away_since_ = now;
        next_try_ = now;
    }
    if (now - away_since_ >= kResumeWindow) {
        close("The connection could not be restored within two minutes: the game is over.");
        return;
    }
    if (now >= next_try_) {
        next_try_ = now + kRetryPause;
        open(now);
    }
}

void Session::take(const Message& message, Millis now) {
    // game_ goes first, so the seat, the room and the unanswered moves read below already take
    // this message into account.
    if (const auto answer = game_.receive(message)) {
        line_->send(*answer);
    }
    std::visit(
        [this, now](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Seat>) {
                resume_token_ = m.resume_token;
                // From here on a line that ends is a lost one to resume, no longer a server that
                // cannot be reached.
                resuming_kept_ = false;
                // A seat given again after a lost line finds the stage further on and leaves it
                // there.
                if (stage_ == Stage::connecting) {
                    if (m.player == 1) {
                        stage_ = Stage::waiting;
                    } else {
                        enter_names();
                    }
                }
                keep_seat();
            } else if constexpr (std::is_same_v<T, FullState>) {
                // A full state also follows a refusal or a sync request; only after a lost line is
                // there something to send again. Example: with moves 5 and 6 unanswered and a
                // state numbered 5, game_ has dropped 5 already and only 6 goes out.
                if (reconnecting_) {
                    reconnecting_ = false;
                    if (!chosen_name_.empty()) {
                        line_->send(SetName{chosen_name_});
                    }
                    // Own moves the lost line may not have carried go again; the server
                    // applies each number once, and those it had are no longer unanswered.
                    for (const MoveRequest& request : game_.unanswered()) {
                        line_->send(request);
                    }
                }
            } else if constexpr (std::is_same_v<T, RoomStatus>) {
                if ((m.phase == RoomPhase::playing || m.phase == RoomPhase::away) &&
                    stage_ == Stage::waiting) {
                    enter_names(); // the friend came (a resumed inviter finds them there)
                } else if (m.phase == RoomPhase::closed && !leaving_) {
                    switch (m.why) {
                    case CloseReason::left:
                        forget_seat();
                        stage_ = Stage::left;
                        message_ = "Your friend left the game.";
                        line_->close();
                        break;
                    case CloseReason::timeout:
                        close("Your friend did not come back within two minutes: the game is "
                              "over.");
                        break;
                    case CloseReason::shutdown:
                    case CloseReason::none:
                        close("The server has shut down: the game is over.");
                        break;
                    }
                }
            } else if constexpr (std::is_same_v<T, Error>) {
                if (resuming_kept_ && m.why == ErrorCode::no_room) {
                    // The kept seat's room is over: what was asked for instead, if anything.
                    resuming_kept_ = false;
                    // The token has to be empty before open() below, or the new line would ask for
                    // the same ended room again. With it gone, open() sends the join, or a create
                    // if there is none.
                    resume_token_.clear();
                    chosen_name_.clear();
                    if (kept_.only_resume) {
                        close("The game ended while you were away.");
                    } else {
                        forget_seat();
                        line_->close();
                        open(now);
                    }
                } else if (reconnecting_ && m.why == ErrorCode::no_room) {
                    close("The game ended while the connection was lost.");
                } else {
                    fail(error_text(m));
                }
            }
        },
        message);
}

// Unlike close(), this leaves what the keeper holds, so a seat kept earlier can be tried again at
// another start. The stage stops poll() from reconnecting.
void Session::fail(std::string text) {
    stage_ = Stage::failed;
    message_ = std::move(text);
    reconnecting_ = false;
    line_->close();
}

// For a game that is over for good: the keeper forgets the seat, and the stage stops poll() from
// reconnecting.
void Session::close(std::string text) {
    forget_seat();
    stage_ = Stage::closed;
    message_ = std::move(text);
    reconnecting_ = false;
    line_->close();
}

// The room's away is a player's number, 0 for nobody. For player 1, 2 gives true, 0 and 1 give
// false.
bool Session::friend_away() const {
    return game_.room().phase == RoomPhase::away && game_.room().away != 0 &&
           game_.room().away != player();
}

const std::string& Session::own_name() const {
    return player() == 2 ? game_.names().second : game_.names().first;
}

const std::string& Session::friend_name() const {
    return player() == 2 ? game_.names().first : game_.names().second;
}

// seat() reads an optional, so seated() must be asked first; the token is empty until the server
// gives a seat.
std::string Session::room_token() const {
    return game_.seated() ? game_.seat().room_token : std::string();
}

std::string Session::code() const {
    return game_.seated() ? game_.seat().code : std::string();
}

// A name with a problem changes nothing. A good one is remembered for later lines, sent and kept;
// it moves the stage only from names to playing, so a later renaming leaves the game as it is.
bool Session::set_name(const std::string& name) {
    if (name_problem(name, player()) != NameProblem::none) {
        return false;
    }
    chosen_name_ = name;
    line_->send(SetName{name});
    if (stage_ == Stage::names) {
        stage_ = Stage::playing;
        knopf_loslassen_ = true; // the Enter that confirmed the name takes nothing
    }
    keep_seat();
    return true;
}

void Session::enter_names() {
    // The stage comes first because set_name() goes on to playing only from names. If it refuses
    // the old name, the player is asked for one.
    stage_ = Stage::names;
    if (!chosen_name_.empty()) { // a kept seat's player named themselves before
        set_name(chosen_name_);
    }
}

void Session::keep_seat() {
    // While leaving, a late seat message must not bring back what forget_seat() removed.
    if (kept_.keeper == nullptr || !game_.seated() || leaving_) {
        return;
    }
    KeptSeat seat;
    seat.room = game_.seat().room_token;
    seat.player = game_.seat().player;
    seat.resume = resume_token_;
    seat.name = chosen_name_;
    // Without a code in the join, the one from the kept seat is carried over, so that it survives
    // another restart.
    if (join_ && !join_->code.empty()) {
        seat.code = join_->code;
    } else if (kept_.resume) {
        seat.code = kept_.resume->code;
    }
    kept_.keeper->keep(seat);
}

void Session::forget_seat() {
    if (kept_.keeper != nullptr) {
        kept_.keeper->forget();
    }
}

// Meant to be called steadily with the keys as they are: the pause after a move is counted in
// calls, and it runs down out of turn as well. The floor keeps the countdown from overflowing.
void Session::steer(const rules::Input& keys) {
    if (sperre_ > std::numeric_limits<std::int32_t>::min()) {
        --sperre_;
    }
    if (!keys.button1) {
        knopf_loslassen_ = false;
    }
    const rules::GameState& shown = game_.shown();
    if (stage_ != Stage::playing || reconnecting_ || !game_.has_state() ||
        game_.room().phase != RoomPhase::playing || shown.am_zug != player()) {
        if (keys.button1) {
            knopf_loslassen_ = true; // a press from before the turn takes nothing
        }
        return;
    }
    const auto send = [this](Move move) {
        if (const auto request = game_.play(move)) {
            line_->send(*request);
            return true;
        }
        return false;
    };
    // Arrows of either direction move along the own line, as the rules check them: player 1
    // left before right, player 2 down before up.
    std::optional<Move> step;
    if (player() == 1) {
        if (keys.left || keys.up) {
            step = Move::left;
        } else if (keys.right || keys.down) {
            step = Move::right;
        }
    } else {
        if (keys.down || keys.right) {
            step = Move::down;
        } else if (keys.up || keys.left) {
            step = Move::up;
        }
    }
    // The pause starts even if game_ refuses the step, so a held key does not ask again on each
    // call. With a pause of 3, the third call after this one may step again.
    if (step && sperre_ <= 0) {
        sperre_ = rules::kSperreNachZug;
        send(*step);
    }
    // A take does not wait for the pause, so it can follow a step in the same call, on the field
    // that step reached. An empty field (0) is not asked for.
    if (keys.button1 && !knopf_loslassen_ &&
        game_.shown().feld(game_.shown().spalte, game_.shown().zeile) != 0) {
        if (send(Move::take)) {
            sperre_ = rules::kSperreNachZug;
        }
    }
}

void Session::leave() {
    if (leaving_) {
        return;
    }
    // Set before anything else: poll() then leaves the closed line alone, and keep_seat() writes
    // nothing more.
    leaving_ = true;
    // A game that had already ended keeps its stage and message; only the line is closed.
    if (stage_ != Stage::failed && stage_ != Stage::closed && stage_ != Stage::left) {
        forget_seat();
        if (!resume_token_.empty()) { // a seat to give up
            line_->send(Leave{});
        }
        stage_ = Stage::closed;
        message_ = "You left the game.";
    }
    reconnecting_ = false;
    line_->close();
}

// Starts over as an inviter: with token and join gone, open() sends Create. The keeper stays and
// is given the new seat when it comes.
void Session::new_invite(Millis now) {
    line_->close();
    game_ = OnlineGame{};
    join_.reset();
    kept_.resume.reset();
    kept_.only_resume = false;
    resuming_kept_ = false;
    resume_token_.clear();
    chosen_name_.clear();
    stage_ = Stage::connecting;
    message_.clear();
    reconnecting_ = false;
    leaving_ = false;
    open(now);
}

// Ends the line but not the game: stage and token stay, so poll() finds the closed line and
// resumes a seat through lost().
void Session::drop_line() {
    if (!leaving_) {
        line_->close();
    }
}

bool Session::line_closed() const {
    return line_->link() == Link::closed;
}

} // namespace tessarin::online
