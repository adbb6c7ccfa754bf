#include "online/protocol/codec.h"
#include "online/protocol/game_text.h"
#include "online/protocol/names.h"
#include "rules/deal.h"
#include "rules/random_source.h"
#include "rules/rules_step.h"

#include <gtest/gtest.h>
#include <string>

namespace tessarin::online {
namespace {

const std::string kToken = "AbCdEfGhIjKlMnOpQrStUv";
const std::string kBoard(64, 'l');

struct Case {
    Message message;
    std::string text;
};

// Every kind, with values at the edges of their ranges.
const Case kCases[] = {
    {Hello{1}, "hello v=1"},
    {Create{}, "create"},
    {Join{kToken, {}}, "join token=" + kToken},
    {Join{{}, "ABC234"}, "join code=ABC234"},
    {Resume{kToken}, "resume token=" + kToken},
    {SetName{"Anna Maria 100%"}, "name n=Anna%20Maria%20100%25"},
    {SetName{"Zoë 王"}, "name n=Zoë%20王"},
    {MoveRequest{1, Move::left}, "move n=1 m=L"},
    {MoveRequest{9007199254740992, Move::take}, "move n=9007199254740992 m=T"},
    {SyncRequest{}, "sync"},
    {Leave{}, "leave"},
    {Ping{0}, "ping t=0"},
    {Pong{123}, "pong t=123"},
    {Seat{2, kToken, "", kToken}, "seat p=2 room=" + kToken + " code= resume=" + kToken},
    {Seat{1, kToken, "XYZ789", kToken},
     "seat p=1 room=" + kToken + " code=XYZ789 resume=" + kToken},
    {Names{"Spieler 1", "B"}, "names a=Spieler%201 b=B"},
    {FullState{0, kBoard, 1, 8, 2, -704, 704, 1, 1, 0, 0},
     "state n=0 b=" + kBoard + " c=1 r=8 t=2 p1=-704 p2=704 lv=1 sp=1 gw=0 vl=0"},
    {Delta{7, Move::up, 3, 4, 1, -5, 0, 0x0123456789abcdefULL},
     "delta n=7 m=U c=3 r=4 t=1 p1=-5 p2=0 d=0123456789abcdef"},
    {Refused{4, Refusal::not_playing}, "refused n=4 why=not-playing"},
    {Refused{4, Refusal::pace}, "refused n=4 why=pace"},
    {RoomStatus{RoomPhase::away, 2, CloseReason::none}, "room s=away who=2 why=none"},
    {RoomStatus{RoomPhase::closed, 0, CloseReason::shutdown}, "room s=closed who=0 why=shutdown"},
    {Error{ErrorCode::room_full, 3}, "error why=room-full v=3"},
};

TEST(ProtocolCodec, EveryKindEncodesToItsTextAndBack) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(encode(c.message), c.text);
        const Decoded d = decode(c.text);
        ASSERT_EQ(d.error, DecodeError::none);
        ASSERT_TRUE(d.message.has_value());
        EXPECT_EQ(*d.message, c.message);
        EXPECT_LE(c.text.size(), kMaxMessageBytes);
    }
}

TEST(ProtocolCodec, BadInputIsRefusedWithItsReason) {
    const std::string longest_name(kMaxNameCharacters + 1, 'x');
    const struct {
        std::string text;
        DecodeError error;
    } cases[] = {
        {std::string(kMaxMessageBytes + 1, 'a'), DecodeError::too_big},
        {"name n=\xC3", DecodeError::not_utf8},
        {"name n=\xED\xA0\x80", DecodeError::not_utf8}, // a surrogate
        {"", DecodeError::unknown_kind},
        {"HELLO v=1", DecodeError::unknown_kind},
        {"teleport c=1", DecodeError::unknown_kind},
        {" hello v=1", DecodeError::unknown_kind},
        {"hello", DecodeError::malformed},
        {"hello v=1 ", DecodeError::malformed},
        {"hello  v=1", DecodeError::malformed},
        {"hello v=1 v=1", DecodeError::malformed},
        {"hello x=1", DecodeError::malformed},
        {"hello v=", DecodeError::malformed},
        {"hello v=01", DecodeError::malformed},
        {"hello v=+1", DecodeError::malformed},
        {"hello v=1.0", DecodeError::malformed},
        {"hello v=-1", DecodeError::malformed},
        {"create now", DecodeError::malformed},
        {"move n=0 m=L", DecodeError::malformed},
        {"move n=-0 m=L", DecodeError::malformed},
        {"move n=99999999999999999999 m=L", DecodeError::malformed},
        {"move n=3 m=X", DecodeError::malformed},
        {"move n=3 m=LL", DecodeError::malformed},
        {"move m=L n=3", DecodeError::malformed},
        {"join token=short", DecodeError::malformed},
        {"join token=" + kToken + "!", DecodeError::malformed},
        {"join code=abc234", DecodeError::malformed},
        {"join code=ABC0I1", DecodeError::malformed},
        {"join", DecodeError::malformed},
        {"name n=", DecodeError::malformed},
        {"name n=" + longest_name, DecodeError::malformed},
        {"name n=%41", DecodeError::malformed},       // not the canonical form
        {"name n=a%2", DecodeError::malformed},       // cut off
        {"name n=a%2f", DecodeError::malformed},      // small hex digits
        {"name n=a%09b", DecodeError::malformed},     // a tab
        {"name n=a\xC2\x85", DecodeError::malformed}, // a C1 control character
        {"state n=0 b=" + std::string(63, 'l') + " c=1 r=1 t=1 p1=0 p2=0 lv=1 sp=1 gw=0 vl=0",
         DecodeError::malformed},
        {"state n=0 b=" + std::string(64, 'x') + " c=1 r=1 t=1 p1=0 p2=0 lv=1 sp=1 gw=0 vl=0",
         DecodeError::malformed},
        {"state n=0 b=" + kBoard + " c=9 r=1 t=1 p1=0 p2=0 lv=1 sp=1 gw=0 vl=0",
         DecodeError::malformed},
        {"state n=0 b=" + kBoard + " c=1 r=1 t=3 p1=0 p2=0 lv=1 sp=1 gw=0 vl=0",
         DecodeError::malformed},
        {"delta n=1 m=L c=1 r=1 t=1 p1=0 p2=0 d=0123456789ABCDEF", DecodeError::malformed},
        {"delta n=1 m=L c=1 r=1 t=1 p1=0 p2=0 d=0123", DecodeError::malformed},
        {"refused n=1 why=because", DecodeError::malformed},
        {"room s=gone who=0 why=none", DecodeError::malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Decoded d = decode(c.text);
        EXPECT_EQ(d.error, c.error);
        EXPECT_FALSE(d.message.has_value());
    }
}

TEST(ProtocolCodec, EachSideSendsItsOwnKindsAndHelloPingPongGoBothWays) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::string kind = c.text.substr(0, c.text.find(' '));
        const bool client = kind == "hello" || kind == "create" || kind == "join" ||
                            kind == "resume" || kind == "name" || kind == "move" ||
                            kind == "sync" || kind == "leave" || kind == "ping" || kind == "pong";
        const bool both = kind == "hello" || kind == "ping" || kind == "pong";
        EXPECT_EQ(from_client(c.message), client);
        EXPECT_EQ(from_server(c.message), !client || both);
    }
}

TEST(ProtocolCodec, TokensAreSixteenToSixtyFourUrlSafeCharactersAndCodesSixOfTheirAlphabet) {
    EXPECT_TRUE(valid_token("AbCdEfGhIjKlMnOp"));
    EXPECT_TRUE(valid_token(std::string(64, 'x')));
    EXPECT_TRUE(valid_token("abc-DEF_0123456789"));
    EXPECT_FALSE(valid_token("AbCdEfGhIjKlMnO")) << "15 characters";
    EXPECT_FALSE(valid_token(std::string(65, 'x')));
    EXPECT_FALSE(valid_token("AbCdEfGhIjKlMnOp&x=1"));
    EXPECT_FALSE(valid_token("ABC234")) << "a short code is no token";
    EXPECT_TRUE(valid_code("ABC234"));
    EXPECT_FALSE(valid_code("ABC23")) << "5 characters";
    EXPECT_FALSE(valid_code("ABC0O1")) << "0, O and 1 are left out";
    EXPECT_FALSE(valid_code("abc234")) << "capitals only";
}

TEST(ProtocolNames, ValidNamesAreWellFormedShortAndWithoutControls) {
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"Spieler 1", true},
        {"مريم", true},
        {std::string(kMaxNameCharacters, 'x'), true},
        {"王" + std::string(kMaxNameCharacters - 1, 'x'), true}, // characters count, not bytes
        {"", false},
        {std::string(kMaxNameCharacters + 1, 'x'), false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
        {"a\x7F", false},
        {"\xC0\xAF", false},         // overlong
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(valid_name(c.name), c.valid);
    }
    EXPECT_EQ(default_name(2), "Spieler 2");
}

// A seat's name: any script is taken; what reorders the text, shows nothing or reads as the
// other seat's default is refused, each with its own reason.
TEST(ProtocolNames, ASeatsNameThatImpersonatesOrVanishesIsRefusedWithItsReason) {
    using P = NameProblem;
    const struct {
        std::string name;
        int player;
        P problem;
    } cases[] = {
        {"Anna", 1, P::none},
        {"مريم", 1, P::none},
        {"דוד", 2, P::none},
        {"王小明", 1, P::none},
        {"Zoë 🙂", 2, P::none},
        {"👩\u200D👩\u200D👧", 1, P::none}, // joined emoji: the joiners beside what shows
        {"Spieler 1", 1, P::none},       // the own default
        {"Spieler 1", 0, P::none},
        {"Spieler 2", 0, P::none}, // no seat: no default to compare with
        {"", 1, P::length},
        {std::string(kMaxNameCharacters + 1, 'x'), 1, P::length},
        {"a\tb", 1, P::control},
        {"\u202EnnA", 1, P::direction}, // right-to-left override
        {"Anna\u202A", 2, P::direction},
        {"\u202Bx\u202C", 2, P::direction},
        {"x\u202D", 2, P::direction},
        {"\u2066Bo\u2069", 1, P::direction}, // isolates
        {"\u2067Bo", 1, P::direction},
        {"\u2068Bo", 1, P::direction},
        {"Bo\u200E", 1, P::direction}, // LRM, RLM, ALM
        {"Bo\u200F", 1, P::direction},
        {"مريم\u061C", 1, P::direction},
        {" ", 1, P::invisible},
        {"   \u3000\u00A0", 1, P::invisible},
        {"\u200B\u200C\u200D", 1, P::invisible},
        {"\u2060\uFEFF\u00AD", 2, P::invisible},
        {"\u3164\u115F", 2, P::invisible}, // Hangul fillers
        {"\uFE0F", 2, P::invisible},
        {"Spieler 2", 1, P::other_default},
        {"Spieler 1", 2, P::other_default},
        {"spieler  2", 1, P::other_default},
        {" SPIELER 2 ", 1, P::other_default},
        {"Spieler\u200B2", 1, P::other_default},
        {"Spieler 22", 1, P::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " as player " + std::to_string(c.player));
        EXPECT_EQ(name_problem(c.name, c.player), c.problem);
        EXPECT_EQ(name_problem_text(c.problem).empty(), c.problem == P::none);
    }
}

class ProtocolGameText : public ::testing::Test {
protected:
    void SetUp() override { rules::erster_deal(state, zufall); }
    rules::SeededRandom zufall{11};
    rules::GameState state;
    rules::Effects effekte;
};

TEST_F(ProtocolGameText, FullStateCarriesTheWholeGameButNotTheScreensOwnFields) {
    state.punkte1 = -12;
    state.level = 3;
    state.gewonnen = 4;
    state.verloren = 2;
    state.spiel = 7;
    const FullState message = full_state(state, 41);
    const Decoded d = decode(encode(message));
    ASSERT_TRUE(d.message);
    rules::GameState base;
    base.sperre = 9;
    base.anzahl_spieler = 2;
    const rules::GameState back = game_state(std::get<FullState>(*d.message), base);
    rules::GameState expected = state;
    expected.sperre = 9;
    expected.anzahl_spieler = 2;
    EXPECT_EQ(back, expected);
    EXPECT_EQ(std::get<FullState>(*d.message).number, 41);
}

TEST_F(ProtocolGameText, DeltasOfMovesAndTakesBringTheOtherSideToTheSameState) {
    rules::GameState mirror = state;
    std::int64_t number = 0;
    // Player 1 steers right and takes, player 2 steers down and takes.
    for (const Move move : {Move::right, Move::take, Move::down, Move::down, Move::take}) {
        rules::Input input;
        input.right = move == Move::right;
        input.down = move == Move::down;
        input.button1 = move == Move::take;
        state.sperre = 0;
        ASSERT_FALSE(rules::regelschritt(state, input, zufall, effekte));
        const Delta delta = delta_after(state, ++number, move);
        EXPECT_TRUE(apply_delta(mirror, delta));
        mirror.sperre = state.sperre;
        EXPECT_EQ(mirror, state);
    }
}

TEST_F(ProtocolGameText, DigestCatchesAnyDriftInWhatBothSidesShare) {
    const std::uint64_t base = digest(state);
    auto changed = [&](auto change) {
        rules::GameState other = state;
        change(other);
        return digest(other);
    };
    EXPECT_NE(changed([](rules::GameState& s) { s.feld(8, 8) = -s.feld(8, 8); }), base);
    EXPECT_NE(changed([](rules::GameState& s) { s.spalte = s.spalte % 8 + 1; }), base);
    EXPECT_NE(changed([](rules::GameState& s) { s.am_zug = 2; }), base);
    EXPECT_NE(changed([](rules::GameState& s) { s.punkte2 += 1; }), base);
    EXPECT_NE(changed([](rules::GameState& s) { s.verloren += 1; }), base);
    // Each screen's own fields play no part.
    EXPECT_EQ(changed([](rules::GameState& s) { s.sperre = 15; }), base);
    EXPECT_EQ(changed([](rules::GameState& s) { s.knopf_loslassen = true; }), base);

    // A mirror that missed a take disagrees at the next delta.
    rules::GameState drifted = state;
    drifted.feld(1, 1) = drifted.feld(1, 1) == 0 ? 5 : 0;
    rules::Input take;
    take.button1 = true;
    rules::regelschritt(state, take, zufall, effekte);
    EXPECT_FALSE(apply_delta(drifted, delta_after(state, 1, Move::take)));
}

} // namespace
} // namespace tessarin::online
