#include "server/options.h"

#include "server/client_address.h"
#include "server/settings_file.h"

#include <algorithm>
#include <charconv>
#include <utility>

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

namespace {

// The settings that take a whole number from 0, and where it goes.
int* number_setting(ServerOptions& options, std::string_view name) {
    if (name == "max-per-address") {
        return &options.max_per_address;
    }
    if (name == "max-connections") {
        return &options.max_connections;
    }
    if (name == "max-rooms") {
        return &options.max_rooms;
    }
    if (name == "max-rooms-per-address") {
        return &options.max_rooms_per_address;
    }
    if (name == "rooms-per-minute") {
        return &options.rooms_per_minute;
    }
    if (name == "requests-per-minute") {
        return &options.requests_per_minute;
    }
    return nullptr;
}

} // namespace

bool is_setting(std::string_view name) {
    ServerOptions any;
    return name == "listen" || name == "site" || number_setting(any, name) != nullptr ||
           name == "redis" || name == "trusted-proxy";
}

std::string set_option(ServerOptions& options, std::string_view name, const std::string& value) {
    if (name == "listen") {
        const std::size_t colon = value.rfind(':');
        const auto port = colon == std::string::npos
                              ? std::nullopt
                              : whole_number(std::string_view(value).substr(colon + 1), 0, 65535);
        if (!port || colon == 0) {
            return "takes ADDR:PORT, for example 127.0.0.1:8625";
        }
        std::string address = value.substr(0, colon);
        if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
            address = address.substr(1, address.size() - 2);
        }
        options.address = address;
        options.port = static_cast<std::uint16_t>(*port);
    } else if (name == "site") {
        if (value.empty()) {
            return "takes a folder";
        }
        options.site = value;
    } else if (int* number = number_setting(options, name)) {
        const auto n = whole_number(value, 0, 1'000'000);
        if (!n) {
            return "takes a whole number from 0";
        }
        *number = static_cast<int>(*n);
    } else if (name == "redis") {
        if (!value.starts_with("redis://") || value.size() == std::string_view("redis://").size()) {
            return "takes a URL that begins with redis://, for example redis://127.0.0.1:6379";
        }
        options.redis = value;
    } else if (name == "trusted-proxy") {
        for (std::size_t from = 0; from <= value.size();) {
            const std::size_t comma = std::min(value.find(',', from), value.size());
            const auto address = ip_address(std::string_view(value).substr(from, comma - from));
            if (!address) {
                return "takes IP addresses, for example 127.0.0.1";
            }
            options.trusted_proxies.push_back(*address);
            from = comma + 1;
        }
    } else {
        return "is not a setting";
    }
    return "";
}

ParsedOptions parse_options(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    std::optional<std::string> config;
    std::vector<std::pair<std::string, std::string>> given; // settings, in their order
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h") {
            parsed.help = true;
            return parsed;
        }
        if (a == "--check-config") {
            parsed.check_config = true;
            continue;
        }
        const bool known = a == "--config" || (a.starts_with("--") && is_setting(a.substr(2)));
        if (!known || i + 1 >= arguments.size()) {
            parsed.error = known ? a + " needs a value" : "unknown argument '" + a + "'";
            return parsed;
        }
        const std::string& value = arguments[++i];
        if (a == "--config") {
            if (config) {
                parsed.error = "--config given twice";
                return parsed;
            }
            config = value;
        } else {
            given.emplace_back(a.substr(2), value);
        }
    }
    if (config) {
        parsed.problems = read_settings_file(*config, parsed.options);
    }
    // Proxies on the command line stand instead of the file's, as every other setting does.
    if (std::any_of(given.begin(), given.end(),
                    [](const auto& g) { return g.first == "trusted-proxy"; })) {
        parsed.options.trusted_proxies.clear();
    }
    for (const auto& [name, value] : given) {
        if (const std::string wrong = set_option(parsed.options, name, value); !wrong.empty()) {
            parsed.error = "--" + name + " " + wrong;
            return parsed;
        }
    }
    return parsed;
}

} // namespace tessarin::server
