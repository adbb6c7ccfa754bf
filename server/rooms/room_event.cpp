#include "server/rooms/room_event.h"

#include "online/protocol/codec.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <vector>

namespace tessarin::server {

using online::CloseReason;

namespace {

constexpr std::array<std::string_view, 7> kKinds = {"open", "join", "name", "lost",
                                                    "back", "move", "close"};
constexpr std::array<std::string_view, 4> kReasons = {"none", "left", "timeout", "shutdown"};

constexpr std::string_view kGlue = "; ";

std::vector<std::string_view> split(std::string_view text, std::string_view by) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(by);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + by.size());
    }
}

// Plain decimal, as std::to_string writes it: no sign but '-', no leading zeros.
std::optional<std::int64_t> number_of(std::string_view text) {
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0') || text == "-0") {
        return std::nullopt;
    }
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return n;
}

// The fields after the kind, each "key=value", in their order.
class Fields {
public:
    explicit Fields(std::vector<std::string_view> fields) : fields_(std::move(fields)) {}

    std::optional<std::string_view> text(std::string_view key) {
        if (next_ >= fields_.size()) {
            return std::nullopt;
        }
        const std::string_view field = fields_[next_++];
        if (!field.starts_with(key) || field.size() <= key.size() || field[key.size()] != '=') {
            return std::nullopt;
        }
        return field.substr(key.size() + 1);
    }
    std::optional<std::int64_t> number(std::string_view key, std::int64_t low, std::int64_t high) {
        const auto value = text(key);
        const auto n = value ? number_of(*value) : std::nullopt;
        if (!n || *n < low || *n > high) {
            return std::nullopt;
        }
        return n;
    }
    bool done() const { return next_ == fields_.size(); }

private:
    std::vector<std::string_view> fields_;
    std::size_t next_ = 0;
};

template <typename T>
std::optional<T> carried(std::string_view text) {
    const online::Decoded d = online::decode(text);
    if (!d.message || !std::holds_alternative<T>(*d.message)) {
        return std::nullopt;
    }
    return std::get<T>(*d.message);
}

bool parse_fields(RoomEvent& e, Fields& f) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const auto player = [&]() -> bool {
        const auto p = f.number("p", 1, 2);
        e.player = p ? static_cast<int>(*p) : 0;
        return p.has_value();
    };
    const auto at = [&]() -> bool {
        const auto t = f.number("at", kMin, kMax);
        e.at = Millis{t.value_or(0)};
        return t.has_value();
    };
    switch (e.kind) {
    case EventKind::open:
    case EventKind::join:
        return true;
    case EventKind::name:
    case EventKind::back:
        return player();
    case EventKind::lost:
    case EventKind::move:
        return player() && at();
    case EventKind::close: {
        const auto why = f.text("why");
        for (std::size_t i = 1; why && i < kReasons.size(); ++i) {
            if (*why == kReasons[i]) {
                e.why = static_cast<CloseReason>(i);
                return true;
            }
        }
        return false;
    }
    }
    return false;
}

// The protocol messages the event carries: exactly those its kind has.
bool parse_carried(RoomEvent& e, const std::vector<std::string_view>& parts) {
    switch (e.kind) {
    case EventKind::open: {
        if (parts.size() != 2) {
            return false;
        }
        e.deal = carried<online::FullState>(parts[1]);
        return e.deal && e.deal->number == 0;
    }
    case EventKind::name: {
        const auto n = parts.size() == 2 ? carried<online::SetName>(parts[1]) : std::nullopt;
        e.name = n ? n->name : std::string{};
        return n.has_value();
    }
    case EventKind::move: {
        if (parts.size() != 2 && parts.size() != 3) {
            return false;
        }
        const auto m = carried<online::MoveRequest>(parts[1]);
        if (!m) {
            return false;
        }
        e.move = *m;
        if (parts.size() == 3) {
            e.deal = carried<online::FullState>(parts[2]);
            return e.deal && e.deal->number == e.move.number;
        }
        return true;
    }
    default:
        return parts.size() == 1;
    }
}

} // namespace

std::string event_text(const RoomEvent& e) {
    std::string text = "e=" + std::to_string(e.number) + ' ';
    text += kKinds[static_cast<std::size_t>(e.kind)];
    switch (e.kind) {
    case EventKind::name:
    case EventKind::back:
        text += " p=" + std::to_string(e.player);
        break;
    case EventKind::lost:
    case EventKind::move:
        text += " p=" + std::to_string(e.player) + " at=" + std::to_string(e.at.count());
        break;
    case EventKind::close:
        text += " why=";
        text += kReasons[static_cast<std::size_t>(e.why)];
        break;
    case EventKind::open:
    case EventKind::join:
        break;
    }
    if (e.kind == EventKind::name) {
        text += kGlue;
        text += online::encode(online::SetName{e.name});
    }
    if (e.kind == EventKind::move) {
        text += kGlue;
        text += online::encode(e.move);
    }
    if (e.deal && (e.kind == EventKind::open || e.kind == EventKind::move)) {
        text += kGlue;
        text += online::encode(*e.deal);
    }
    return text;
}

std::optional<RoomEvent> parse_event(std::string_view text) {
    const std::vector<std::string_view> parts = split(text, kGlue);
    const std::vector<std::string_view> words = split(parts[0], " ");
    if (words.size() < 2) {
        return std::nullopt;
    }
    RoomEvent e;
    Fields head({words[0]});
    const auto number = head.number("e", 1, std::numeric_limits<std::int64_t>::max());
    if (!number) {
        return std::nullopt;
    }
    e.number = *number;
    const auto kind = std::find(kKinds.begin(), kKinds.end(), words[1]);
    if (kind == kKinds.end()) {
        return std::nullopt;
    }
    e.kind = static_cast<EventKind>(kind - kKinds.begin());
    Fields fields(std::vector<std::string_view>(words.begin() + 2, words.end()));
    if (!parse_fields(e, fields) || !fields.done() || !parse_carried(e, parts)) {
        return std::nullopt;
    }
    return e;
}

} // namespace tessarin::server
