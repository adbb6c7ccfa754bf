// A room's history fed any lines (server/rooms/room_event.h): the event parser must never
// crash, and what it accepts must be exactly what printing the event gives back; the events
// read, applied in order to a room being rebuilt, must never crash it nor make it draw a deal,
// each applied only as the room's next event, and the ones it applied must rebuild the same
// room again.

#include "server/rooms/room.h"
#include "server/rooms/room_event.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using namespace tessarin::server;

class NoDeals final : public tessarin::rules::RandomSource {
public:
    int below(int /*n*/) override { std::abort(); }
    void reseed() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    NoDeals no_deals;
    Room room(no_deals);
    Outbox out;
    std::vector<RoomEvent> applied;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const auto event = parse_event(line);
        if (!event) {
            continue;
        }
        if (event_text(*event) != line) {
            std::abort();
        }
        const std::int64_t before = room.events();
        const Applied result = room.apply(*event, out);
        if ((result == Applied::applied) != (room.events() == before + 1) ||
            (result == Applied::applied && event->number != before + 1) ||
            (result == Applied::duplicate && event->number > before) ||
            (result == Applied::gap && event->number <= before + 1)) {
            std::abort();
        }
        if (result == Applied::applied) {
            applied.push_back(*event);
        }
    }
    Room again(no_deals);
    Outbox again_out;
    for (const RoomEvent& e : applied) {
        if (again.apply(e, again_out) != Applied::applied) {
            std::abort();
        }
    }
    if (!(again.state() == room.state()) || again.number() != room.number() ||
        again.phase() != room.phase() || again_out != out) {
        std::abort();
    }
    return 0;
}
