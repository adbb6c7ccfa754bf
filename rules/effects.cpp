#include "rules/effects.h"

namespace tessarin::rules {

std::string_view bild_name(int wert) {
    static constexpr std::array<std::string_view, 23> namen{
        "-11", "-10", "-9", "-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1", "leer",
        "1",   "2",   "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11"};
    if (wert < -11 || wert > 11) {
        return {};
    }
    return namen[static_cast<std::size_t>(wert + 11)];
}

} // namespace tessarin::rules
