#pragma once

// One player's online session as the game's loop drives it, without SDL: the line to the
// server (made anew after a loss and resumed with the seat's resume token), the room's stage
// as the screens show it, the player's game (OnlineGame), and the player's keys turned into
// moves at the pace the one-keyboard game has. poll() once a frame; nothing here waits.

#include "online/client/connection.h"
#include "online/client/kept_seat.h"
#include "online/client/online_game.h"
#include "online/protocol/messages.h"
#include "rules/game_state.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::online {

// The line to the server as the session uses it (Connection, or a test's stand-in).
class Line {
public:
    virtual ~Line() = default;
    virtual void poll() = 0;
    virtual Link link() const = 0;
    virtual void send(const Message& message) = 0;
    virtual std::vector<Message> take_received() = 0;
    virtual void close() = 0;
    virtual std::string error() const = 0;
    // After the end: the close code the server sent (0 without one).
    virtual int close_code() const = 0;
};
using LineMaker = std::function<std::unique_ptr<Line>()>;

// A Connection to ws://host:port/ (or wss://) as a Line; the connection stays at hand (a test
// cuts it with drop(), as a lost network would).
class ConnectionLine final : public Line {
public:
    ConnectionLine(const std::string& host, std::uint16_t port, Security security = Security::plain,
                   std::shared_ptr<ResolvedAddresses> remembered = nullptr)
        : connection_(host, port, security, kLineTimeout, std::move(remembered)) {}
    void poll() override { connection_.poll(); }
    Link link() const override { return connection_.link(); }
    void send(const Message& message) override { connection_.send(message); }
    std::vector<Message> take_received() override { return connection_.take_received(); }
    void close() override { connection_.close(); }
    std::string error() const override { return connection_.error(); }
    int close_code() const override { return connection_.close_code(); }
    Connection& connection() { return connection_; }

private:
    Connection connection_;
};

// Makes a ConnectionLine to ws://host:port/ (or wss://) for each line the session opens; a
// host name is resolved for the first and remembered for those that follow.
LineMaker connection_maker(const std::string& host, std::uint16_t port,
                           Security security = Security::plain);

enum class Stage {
    connecting, // the first line is being opened, no seat yet
    waiting,    // the inviter's room waits for the friend
    names,      // both seated: the player types their name
    playing,    // the game
    left,       // the friend left: a new invite may follow
    closed,     // the room ended (resume window over, server shut down) or the player left
    failed,     // no seat: unreachable server, unknown room, other version, ...
};

// How long a lost line is tried again: the server keeps a seat this long.
inline constexpr std::chrono::milliseconds kResumeWindow{120'000};
// The pause between two attempts to reach the server again.
inline constexpr std::chrono::milliseconds kRetryPause{1'000};

// A seat to come back to, and where the session keeps its seat as it goes.
struct SeatKeeping {
    SeatKeeper* keeper = nullptr; // none: the seat is kept nowhere
    // The seat to resume first; when the server no longer has it, the room is created or
    // joined as asked, unless `only_resume` (then the game is over).
    std::optional<KeptSeat> resume;
    bool only_resume = false;
};

class Session {
public:
    using Millis = std::chrono::milliseconds;

    // Opens the first line at once: creates a room, or joins the one of `join` (token or
    // code), or first resumes the seat `kept` holds. `now` is any steady clock in
    // milliseconds, the same for every call.
    Session(LineMaker make, std::optional<Join> join, Millis now, SeatKeeping kept = {});

    // Runs the line, takes the server's messages and tries again after a loss.
    void poll(Millis now);

    Stage stage() const { return stage_; }
    // The own line is down and being tried again (the game waits).
    bool reconnecting() const { return reconnecting_; }
    // The friend's line is down: the server holds the game for them.
    bool friend_away() const;
    // One line for the screens when the stage is failed or closed.
    const std::string& message() const { return message_; }

    const OnlineGame& game() const { return game_; }
    int player() const { return game_.seated() ? game_.seat().player : 0; }
    const std::string& own_name() const;
    const std::string& friend_name() const;
    // The room token and the short code of the invite (while waiting).
    std::string room_token() const;
    std::string code() const;

    // The player's name from the names screen: sent, and play begins; false (nothing sent)
    // when names.h refuses it as this seat's name (name_problem says why).
    bool set_name(const std::string& name);

    // The keys of one frame (levels, as the rules read them): arrows in either direction move
    // along the player's own line, button 1 takes; a held key repeats as in the one-keyboard
    // game. Moves only while playing, on the player's turn and with the line up.
    void steer(const rules::Input& keys);

    // The close mark, or Cancel while waiting: the server is told and the line closed.
    void leave();
    // After the friend left: a new room on a new line.
    void new_invite(Millis now);
    // The program stops where it is (its page goes, perhaps to come back): the line closes
    // without leaving, the server keeps the seat, and a poll after it resumes as after a lost
    // line.
    void drop_line();
    // Whether everything sent has gone and the line is closed (after leave()).
    bool line_closed() const;

private:
    void open(Millis now);
    void take(const Message& message, Millis now);
    void fail(std::string text);
    void close(std::string text);
    void lost(Millis now);
    void enter_names();
    void keep_seat();
    void forget_seat();

    LineMaker make_;
    std::optional<Join> join_;
    std::unique_ptr<Line> line_;
    OnlineGame game_;
    Stage stage_ = Stage::connecting;
    std::string message_;
    bool reconnecting_ = false;
    bool leaving_ = false;
    std::string resume_token_;
    std::string chosen_name_; // sent again after a resume
    SeatKeeping kept_;
    bool resuming_kept_ = false; // the first line resumes a kept seat, not yet answered
    Millis away_since_{0};
    Millis next_try_{0};
    // The own keys' pace: the rules' cool-down and the button that must be let go first.
    std::int32_t sperre_ = 0;
    bool knopf_loslassen_ = true;
};

} // namespace tessarin::online
