#pragma once

// Font family names as the systems compare them: letter case does not count.

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tessarin::platform {

inline bool same_family_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace tessarin::platform
