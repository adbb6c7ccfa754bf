#pragma once

// Player names in several scripts, for the text tests. The test packages install fonts
// that have all of them.

#include <string>

namespace tessarin::platform::testing {

inline const std::string tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";                 // kanji
inline const std::string eleni = "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7"; // Greek
inline const std::string dmitri =
    "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9";         // Cyrillic
inline const std::string muhammad = "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF"; // Arabic
inline const std::string grin = "\xF0\x9F\x98\x80";                     // an emoji
inline const std::string unassigned = "\xCD\xB8";                       // U+0378: no font has it

// "Ali" and the Arabic name, then the others: both directions and five fonts in one line.
inline std::string mixed_names() {
    return "Ali " + muhammad + " " + tokyo + " " + eleni + " " + grin + " ok";
}

} // namespace tessarin::platform::testing
