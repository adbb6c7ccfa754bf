/*
 * Turns each message into one line of text and back: a kind word, then space-separated key=value
 * fields in a fixed order. encode picks the Encoder overload for the message's type, which builds
 * the line with Writer; decode checks size and UTF-8, splits off the kind and lets parse pull the
 * fields through Reader. A field that does not fit leaves parse running but marks the Reader as
 * failed, which decode looks at once parse is done. Reading is strict, with one accepted spelling
 * for a number, an escaped name or a digest, while writing checks no ranges. Keys and their order
 * stand in both Encoder and parse and must be changed together.
 */
#include "online/protocol/codec.h"

#include "online/protocol/names.h"

#include <array>
#include <charconv>
#include <limits>
#include <type_traits>
#include <utility>

namespace tessarin::online {

namespace {

// 2^53, or 9,007,199,254,740,992: 16 digits, so it passes the length test in number_of and fits
// std::int64_t with room to spare.
constexpr std::int64_t kMaxNumber = std::int64_t{1} << 53;
// 704, used with both signs: a score from -704 to 704 is accepted, both ends included.
constexpr int kMaxScore = 64 * 11;
// Fits a 32-bit int, so the cast in Reader::number loses nothing for the fields bounded by it.
constexpr int kMaxCounter = 1'000'000'000;

// Text <-> enum tables, in enum order.
constexpr std::array<std::string_view, 4> kPhases{"waiting", "playing", "away", "closed"};
constexpr std::array<std::string_view, 4> kReasons{"none", "left", "timeout", "shutdown"};
constexpr std::array<std::string_view, 6> kRefusals{"not-playing", "turn", "line",
                                                    "stale",       "pace", "rules"};
constexpr std::array<std::string_view, 6> kErrors{"version",   "no-room", "room-full",
                                                  "throttled", "order",   "busy"};

// The enumerator's value is the index, so the enum must count up from 0 without gaps and have no
// more values than the table has words; nothing is checked here.
template <typename Enum, std::size_t N>
std::string_view text_of(const std::array<std::string_view, N>& table, Enum value) {
    return table[static_cast<std::size_t>(value)];
}

// The inverse of text_of: the position of the exact, case-sensitive match becomes the enum value.
// "away" in kPhases is found at i = 2 and gives the phase with value 2; a word not in the table
// gives nullopt.
template <typename Enum, std::size_t N>
std::optional<Enum> enum_of(const std::array<std::string_view, N>& table, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i] == text) {
            return static_cast<Enum>(i);
        }
    }
    return std::nullopt;
}

// Space separates fields and '%' starts an escape, so neither may stand bare in a value. The
// parameter is unsigned so that UTF-8 bytes from 0x80 up compare as large numbers and pass
// unescaped; as negative chars they would fall under 0x20.
bool needs_escape(unsigned char c) {
    return c <= 0x20 || c == '%' || c == 0x7F;
}

// Each byte that needs it becomes '%' and two upper-case hex digits: "A b%" turns into "A%20b%25".
std::string escape(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (needs_escape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

// Accepts just what escape can produce, so a name has a single spelling on the line; anything else
// gives nullopt.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            // A bare control character or space means the text did not come from escape.
            if (needs_escape(static_cast<unsigned char>(text[i]))) {
                return std::nullopt;
            }
            out += text[i];
            continue;
        }
        unsigned value = 0;
        for (std::size_t k = 1; k <= 2; ++k) {
            // Past the end of the text '\0' stands in for the digit, so a cut-off escape such as
            // "%2" is refused below without reading out of range.
            const char h = i + k < text.size() ? text[i + k] : '\0';
            if (h >= '0' && h <= '9') {
                value = value * 16 + static_cast<unsigned>(h - '0');
            } else if (h >= 'A' && h <= 'F') {
                value = value * 16 + static_cast<unsigned>(h - 'A' + 10);
            } else {
                return std::nullopt;
            }
        }
        // "%41" would be 'A', which escape leaves as it is, so the longer spelling is refused.
        if (!needs_escape(static_cast<unsigned char>(value))) {
            return std::nullopt; // only the canonical form
        }
        out += static_cast<char>(value);
        // Skips the two digits; the loop's own step skips the '%'.
        i += 2;
    }
    return out;
}

// Reads a whole decimal number between low and high, both included, in its one canonical form:
// "0", "7" and "-7" can pass, while "07", "-07", "-0" and "+7" give nullopt.
std::optional<std::int64_t> number_of(std::string_view text, std::int64_t low, std::int64_t high) {
    // 19 characters hold the largest std::int64_t, 9223372036854775807. The test for a leading
    // zero asks for more than one character so that "0" itself stays valid.
    if (text.empty() || text.size() > 19 || text == "-0" || text.front() == '+' ||
        (text.size() > 1 && text[0] == '0') || (text.size() > 2 && text.substr(0, 2) == "-0")) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" reads as 12 without an
    // error; comparing end with the end of the text refuses it. A lone "-" or a value too large
    // comes back as an error.
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Exactly 64 characters, each from 'a' to 'w'. None of them needs escaping, so the board goes on
// the line as it is.
bool valid_board(std::string_view board) {
    if (board.size() != 64) {
        return false;
    }
    for (const char c : board) {
        if (c < 'a' || c > 'w') {
            return false;
        }
    }
    return true;
}

std::optional<Move> move_of(std::string_view text) {
    if (text.size() != 1) {
        return std::nullopt;
    }
    // An enumerator's own value is its character on the line, as Encoder writes it with a cast. A
    // move added to the enum must be added to this list too, or decode refuses it.
    for (const Move m : {Move::left, Move::right, Move::up, Move::down, Move::take}) {
        if (text[0] == static_cast<char>(m)) {
            return m;
        }
    }
    return std::nullopt;
}

// The inverse of hex16: exactly 16 lower-case digits, leading zeros included. At four bits a digit
// they fill the 64 bits without overflow.
std::optional<std::uint64_t> digest_of(std::string_view text) {
    if (text.size() != 16) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return std::nullopt;
        }
        // Digits come before letters in ASCII, so c <= '9' tells the two apart: '7' adds 7 and 'c'
        // adds 12.
        value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return value;
}

std::string hex16(std::uint64_t value) {
    std::string out(16, '0');
    // Fills from the right, the lowest four bits first, and keeps the leading zeros: 255 becomes
    // fourteen zeros and "ff". The test comes before the decrement, so the unsigned index runs
    // from 15 to 0 and the body does not see it wrap.
    for (std::size_t i = 16; i-- > 0; value >>= 4) {
        out[i] = "0123456789abcdef"[value & 0xF];
    }
    return out;
}

// Writes " key=value" fields after the kind.
class Writer {
public:
    explicit Writer(std::string_view kind) : text_(kind) {}
    // The value is appended as it stands. One that may hold a space must go through escape first,
    // or the reader would see two fields.
    Writer& add(std::string_view key, std::string_view value) {
        text_ += ' ';
        text_ += key;
        text_ += '=';
        text_ += value;
        return *this;
    }
    Writer& add(std::string_view key, std::int64_t value) {
        return add(key, std::to_string(value));
    }
    // Moves the string out, so it must be the last call on a Writer.
    std::string text() { return std::move(text_); }

private:
    std::string text_;
};

// Reads the fields in order; any mismatch makes the whole message malformed.
class Reader {
public:
    // Keeps a view, not a copy: the decoded text must outlive the Reader.
    explicit Reader(std::string_view rest) : rest_(rest) {}

    // Takes one field off the front and returns a view of its value. With " t=5 p1=0" left and the
    // key "t" it returns "5" and leaves " p1=0". Once a read has failed, later ones fail too, so
    // callers can read on without checking each field.
    std::optional<std::string_view> text(std::string_view key) {
        if (failed_ || rest_.empty() || rest_[0] != ' ') {
            failed_ = true;
            return std::nullopt;
        }
        rest_.remove_prefix(1);
        // For the last field find gives npos, the largest std::size_t, and min turns that into the
        // rest's length.
        const std::size_t end = std::min(rest_.find(' '), rest_.size());
        const std::string_view field = rest_.substr(0, end);
        rest_.remove_prefix(end);
        // The '=' must follow the key directly, so the key "p" does not match "p1=0". The length
        // test comes first to keep the index in range; an empty value, as in "code=", is allowed
        // here and left to the caller.
        if (field.size() <= key.size() || field.substr(0, key.size()) != key ||
            field[key.size()] != '=') {
            failed_ = true;
            return std::nullopt;
        }
        return field.substr(key.size() + 1);
    }
    // The key of the next field, for kinds whose field may be one of two.
    std::string_view peek_key() const {
        // Nothing is consumed and no failure is noted; a missing field shows up in the read that
        // follows.
        if (rest_.empty() || rest_[0] != ' ') {
            return {};
        }
        const std::string_view field = rest_.substr(1);
        return field.substr(0, std::min(field.find('='), field.size()));
    }
    // On failure the zero value is a mere filler, to be dropped after ok(). The cast is unchecked,
    // so low and high must lie within T's range.
    template <typename T>
    T number(std::string_view key, std::int64_t low, std::int64_t high) {
        const auto value = text(key);
        const auto n = value ? number_of(*value, low, high) : std::nullopt;
        if (!n) {
            failed_ = true;
            return T{};
        }
        return static_cast<T>(*n);
    }
    template <typename Enum, std::size_t N>
    Enum choice(std::string_view key, const std::array<std::string_view, N>& table) {
        const auto value = text(key);
        const auto e = value ? enum_of<Enum>(table, *value) : std::nullopt;
        if (!e) {
            failed_ = true;
            return Enum{};
        }
        return *e;
    }
    // Unescapes first, so that valid_name judges the characters of the name and not their escapes.
    std::string name(std::string_view key) {
        const auto value = text(key);
        auto decoded = value ? unescape(*value) : std::nullopt;
        if (!decoded || !valid_name(*decoded)) {
            failed_ = true;
            return {};
        }
        return std::move(*decoded);
    }
    // Validates the raw value without unescaping, which suits fields that Encoder writes
    // unescaped: tokens, codes and the board.
    std::string checked(std::string_view key, bool (*valid)(std::string_view)) {
        const auto value = text(key);
        if (!value || !valid(*value)) {
            failed_ = true;
            return {};
        }
        return std::string(*value);
    }
    Move move(std::string_view key) {
        const auto value = text(key);
        const auto m = value ? move_of(*value) : std::nullopt;
        if (!m) {
            failed_ = true;
            return Move::take;
        }
        return *m;
    }
    // 0 can also be a real digest, so the failure is told by the flag alone.
    std::uint64_t digest(std::string_view key) {
        const auto value = text(key);
        const auto d = value ? digest_of(*value) : std::nullopt;
        if (!d) {
            failed_ = true;
            return 0;
        }
        return *d;
    }
    // Leftover text counts as an error, be it an unknown extra field or a single trailing space:
    // "sync " is malformed.
    bool ok() const { return !failed_ && rest_.empty(); }

private:
    std::string_view rest_;
    bool failed_ = false;
};

// For the seat message, whose code may be empty; a join by code is held to valid_code alone.
bool code_or_empty(std::string_view code) {
    return code.empty() || valid_code(code);
}

// One overload for each type in Message, chosen by std::visit. Field values are taken on trust
// from the caller: a player of 3 would be written, and then refused by decode.
struct Encoder {
    std::string operator()(const Hello& m) const {
        return Writer("hello").add("v", m.version).text();
    }
    std::string operator()(const Create&) const { return "create"; }
    std::string operator()(const Join& m) const {
        // One field is sent, never both: the token wins when it is there.
        return m.token.empty() ? Writer("join").add("code", m.code).text()
                               : Writer("join").add("token", m.token).text();
    }
    std::string operator()(const Resume& m) const {
        return Writer("resume").add("token", m.token).text();
    }
    std::string operator()(const SetName& m) const {
        return Writer("name").add("n", escape(m.name)).text();
    }
    std::string operator()(const MoveRequest& m) const {
        return Writer("move")
            .add("n", m.number)
            .add("m", std::string(1, static_cast<char>(m.move)))
            .text();
    }
    std::string operator()(const SyncRequest&) const { return "sync"; }
    std::string operator()(const Leave&) const { return "leave"; }
    std::string operator()(const Ping& m) const { return Writer("ping").add("t", m.stamp).text(); }
    std::string operator()(const Pong& m) const { return Writer("pong").add("t", m.stamp).text(); }
    std::string operator()(const Seat& m) const {
        return Writer("seat")
            .add("p", m.player)
            .add("room", m.room_token)
            .add("code", m.code)
            .add("resume", m.resume_token)
            .text();
    }
    std::string operator()(const Names& m) const {
        return Writer("names").add("a", escape(m.first)).add("b", escape(m.second)).text();
    }
    std::string operator()(const FullState& m) const {
        return Writer("state")
            .add("n", m.number)
            .add("b", m.board)
            .add("c", m.spalte)
            .add("r", m.zeile)
            .add("t", m.am_zug)
            .add("p1", m.punkte1)
            .add("p2", m.punkte2)
            .add("lv", m.level)
            .add("sp", m.spiel)
            .add("gw", m.gewonnen)
            .add("vl", m.verloren)
            .text();
    }
    // Carries no board, unlike the full state: the move, the position, the turn, the scores and a
    // digest in fixed-width hex.
    std::string operator()(const Delta& m) const {
        return Writer("delta")
            .add("n", m.number)
            .add("m", std::string(1, static_cast<char>(m.move)))
            .add("c", m.spalte)
            .add("r", m.zeile)
            .add("t", m.am_zug)
            .add("p1", m.punkte1)
            .add("p2", m.punkte2)
            .add("d", hex16(m.digest))
            .text();
    }
    std::string operator()(const Refused& m) const {
        return Writer("refused").add("n", m.number).add("why", text_of(kRefusals, m.why)).text();
    }
    std::string operator()(const RoomStatus& m) const {
        return Writer("room")
            .add("s", text_of(kPhases, m.phase))
            .add("who", m.away)
            .add("why", text_of(kReasons, m.why))
            .text();
    }
    std::string operator()(const Error& m) const {
        return Writer("error").add("why", text_of(kErrors, m.why)).add("v", m.version).text();
    }
};

// nullopt means an unknown kind and nothing else. A known kind with bad fields still returns a
// message, partly made of filler values, so the caller must ask in.ok() before using it.
std::optional<Message> parse(std::string_view kind, Reader& in) {
    if (kind == "hello") {
        return Hello{in.number<int>("v", 0, 1'000'000)};
    }
    if (kind == "create") {
        return Create{};
    }
    if (kind == "join") {
        // The next key decides between the two forms. Any other key, or none, goes to the token
        // branch, whose read then fails.
        if (in.peek_key() == "code") {
            return Join{{}, in.checked("code", valid_code)};
        }
        return Join{in.checked("token", valid_token), {}};
    }
    if (kind == "resume") {
        return Resume{in.checked("token", valid_token)};
    }
    if (kind == "name") {
        return SetName{in.name("n")};
    }
    if (kind == "move") {
        MoveRequest m;
        // Requests and deltas are numbered from 1, while a full state or a refusal may carry 0.
        m.number = in.number<std::int64_t>("n", 1, kMaxNumber);
        m.move = in.move("m");
        return m;
    }
    if (kind == "sync") {
        return SyncRequest{};
    }
    if (kind == "leave") {
        return Leave{};
    }
    if (kind == "ping") {
        return Ping{in.number<std::int64_t>("t", 0, kMaxNumber)};
    }
    if (kind == "pong") {
        return Pong{in.number<std::int64_t>("t", 0, kMaxNumber)};
    }
    if (kind == "seat") {
        // Filled one statement at a time, because Reader takes the fields strictly in the order
        // they are asked for.
        Seat m;
        m.player = in.number<int>("p", 1, 2);
        m.room_token = in.checked("room", valid_token);
        m.code = in.checked("code", code_or_empty);
        m.resume_token = in.checked("resume", valid_token);
        return m;
    }
    if (kind == "names") {
        Names m;
        m.first = in.name("a");
        m.second = in.name("b");
        return m;
    }
    if (kind == "state") {
        FullState m;
        m.number = in.number<std::int64_t>("n", 0, kMaxNumber);
        m.board = in.checked("b", valid_board);
        m.spalte = in.number<int>("c", 1, 8);
        m.zeile = in.number<int>("r", 1, 8);
        m.am_zug = in.number<int>("t", 1, 2);
        m.punkte1 = in.number<int>("p1", -kMaxScore, kMaxScore);
        m.punkte2 = in.number<int>("p2", -kMaxScore, kMaxScore);
        m.level = in.number<int>("lv", 1, kMaxCounter);
        m.spiel = in.number<int>("sp", 1, kMaxCounter);
        m.gewonnen = in.number<int>("gw", 0, kMaxCounter);
        m.verloren = in.number<int>("vl", 0, kMaxCounter);
        return m;
    }
    if (kind == "delta") {
        Delta m;
        m.number = in.number<std::int64_t>("n", 1, kMaxNumber);
        m.move = in.move("m");
        m.spalte = in.number<int>("c", 1, 8);
        m.zeile = in.number<int>("r", 1, 8);
        m.am_zug = in.number<int>("t", 1, 2);
        m.punkte1 = in.number<int>("p1", -kMaxScore, kMaxScore);
        m.punkte2 = in.number<int>("p2", -kMaxScore, kMaxScore);
        m.digest = in.digest("d");
        return m;
    }
    if (kind == "refused") {
        Refused m;
        m.number = in.number<std::int64_t>("n", 0, kMaxNumber);
        m.why = in.choice<Refusal>("why", kRefusals);
        return m;
    }
    if (kind == "room") {
        RoomStatus m;
        m.phase = in.choice<RoomPhase>("s", kPhases);
        m.away = in.number<int>("who", 0, 2);
        m.why = in.choice<CloseReason>("why", kReasons);
        return m;
    }
    if (kind == "error") {
        Error m;
        m.why = in.choice<ErrorCode>("why", kErrors);
        m.version = in.number<int>("v", 0, 1'000'000);
        return m;
    }
    return std::nullopt;
}

} // namespace

// Decided by type alone; the fields play no part. decay_t strips the const and the reference that
// the generic parameter brings, without which no comparison would match.
bool from_client(const Message& message) {
    return std::visit(
        [](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            return std::is_same_v<T, Hello> || std::is_same_v<T, Create> ||
                   std::is_same_v<T, Join> || std::is_same_v<T, Resume> ||
                   std::is_same_v<T, SetName> || std::is_same_v<T, MoveRequest> ||
                   std::is_same_v<T, SyncRequest> || std::is_same_v<T, Leave> ||
                   std::is_same_v<T, Ping> || std::is_same_v<T, Pong>;
        },
        message);
}

// Hello, Ping and Pong go both ways; everything else counts as the server's unless from_client
// lists it. A new client message must therefore be added there, or it passes here as one from the
// server.
bool from_server(const Message& message) {
    return std::holds_alternative<Hello>(message) || std::holds_alternative<Ping>(message) ||
           std::holds_alternative<Pong>(message) || !from_client(message);
}

// 16 to 64 characters of letters, digits, '-' and '_'. With no space or '%' among them, a token
// needs no escaping.
bool valid_token(std::string_view token) {
    if (token.size() < 16 || token.size() > 64) {
        return false;
    }
    for (const char c : token) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool valid_code(std::string_view code) {
    if (code.size() != kCodeLength) {
        return false;
    }
    for (const char c : code) {
        if (kCodeAlphabet.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::string encode(const Message& message) {
    return std::visit(Encoder{}, message);
}

// The size is tested first, so an oversized text costs no further work. An unknown kind is
// reported before any fault in its fields.
Decoded decode(std::string_view text) {
    if (text.size() > kMaxMessageBytes) {
        return {std::nullopt, DecodeError::too_big};
    }
    if (!valid_utf8(text)) {
        return {std::nullopt, DecodeError::not_utf8};
    }
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view kind = text.substr(0, end);
    // The rest keeps its leading space, which Reader::text expects before each field: "ping t=5"
    // splits into "ping" and " t=5". A kind without fields leaves it empty.
    Reader in(text.substr(end));
    auto message = parse(kind, in);
    if (!message) {
        return {std::nullopt, DecodeError::unknown_kind};
    }
    if (!in.ok()) {
        return {std::nullopt, DecodeError::malformed};
    }
    return {std::move(message), DecodeError::none};
}

// The same word that goes on the line, as a view of a constant that lives as long as the program.
std::string_view refusal_text(Refusal why) {
    return text_of(kRefusals, why);
}

} // namespace tessarin::online
