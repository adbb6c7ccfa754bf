// The page's settings panel and live region (index.html: Module.tessarinLook, set by the
// panel's switches, and Module.tessarinSpoken / tessarinReadOuts, which fill the live region).

#include "app/page_access.h"

#include <emscripten.h>
#include <string>

namespace tessarin::app {

namespace {

// clang-format off
// The switches as a number: 1 clear stones, 2 still pointer; -1 where the page sets none.
EM_JS(int, page_look_bits, (), {
    const look = Module["tessarinLook"];
    return typeof look === "number" ? look : -1;
});

EM_JS(void, page_says, (const char* words), {
    if (typeof Module["tessarinSpoken"] === "function") {
        Module["tessarinSpoken"](UTF8ToString(words));
    }
});

EM_JS(void, page_read_outs, (const char* where, const char* line, const char* scores,
                             const char* series), {
    if (typeof Module["tessarinReadOuts"] === "function") {
        Module["tessarinReadOuts"]({ where: UTF8ToString(where), line: UTF8ToString(line),
                                     scores: UTF8ToString(scores),
                                     series: UTF8ToString(series) });
    }
});
// clang-format on

} // namespace

std::optional<game::Look> page_look() {
    const int bits = page_look_bits();
    if (bits < 0) {
        return std::nullopt;
    }
    return game::Look{.clear_stones = (bits & 1) != 0, .still_pointer = (bits & 2) != 0};
}

void tell_page(game::TForm1& screen) {
    static game::ReadOuts told;
    const std::string said = screen.take_spoken();
    game::ReadOuts now = screen.read_outs();
    if (now != told) {
        page_read_outs(now.where.c_str(), now.line.c_str(), now.scores.c_str(), now.series.c_str());
        told = std::move(now);
    }
    if (!said.empty()) {
        page_says(said.c_str());
    }
}

} // namespace tessarin::app
