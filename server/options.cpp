#include "server/options.h"

#include "server/client_address.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace tessarin::server {

namespace {

std::optional<long> whole_number(std::string_view text, long low, long high) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

} // namespace

ParsedOptions parse_options(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h") {
            parsed.help = true;
            return parsed;
        }
        if (i + 1 >= arguments.size() || (a != "--listen" && a != "--site" &&
                                          a != "--max-per-address" && a != "--trusted-proxy")) {
            parsed.error = a.starts_with("--") && i + 1 >= arguments.size()
                               ? a + " needs a value"
                               : "unknown argument '" + a + "'";
            return parsed;
        }
        const std::string& value = arguments[++i];
        if (a == "--listen") {
            const std::size_t colon = value.rfind(':');
            const auto port =
                colon == std::string::npos
                    ? std::nullopt
                    : whole_number(std::string_view(value).substr(colon + 1), 0, 65535);
            if (!port || colon == 0) {
                parsed.error = "--listen takes ADDR:PORT, for example 127.0.0.1:8625";
                return parsed;
            }
            std::string address = value.substr(0, colon);
            if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
                address = address.substr(1, address.size() - 2);
            }
            parsed.options.address = address;
            parsed.options.port = static_cast<std::uint16_t>(*port);
        } else if (a == "--site") {
            parsed.options.site = value;
        } else if (a == "--trusted-proxy") {
            for (std::size_t from = 0; from <= value.size();) {
                const std::size_t comma = std::min(value.find(',', from), value.size());
                const auto address = ip_address(std::string_view(value).substr(from, comma - from));
                if (!address) {
                    parsed.error = "--trusted-proxy takes IP addresses, for example 127.0.0.1";
                    return parsed;
                }
                parsed.options.trusted_proxies.push_back(*address);
                from = comma + 1;
            }
        } else {
            const auto n = whole_number(value, 0, 1'000'000);
            if (!n) {
                parsed.error = "--max-per-address takes a whole number from 0";
                return parsed;
            }
            parsed.options.max_per_address = static_cast<int>(*n);
        }
    }
    return parsed;
}

} // namespace tessarin::server
