#include "server/client_address.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <utility> // before Asio: its C++20 parts use std::exchange

namespace tessarin::server {

std::optional<std::string> ip_address(std::string_view text) {
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(std::string(text), ec);
    if (ec) {
        return std::nullopt;
    }
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6())
            .to_string();
    }
    return address.to_string();
}

bool trusted_proxy(const std::string& peer, const std::vector<std::string>& trusted) {
    return std::find(trusted.begin(), trusted.end(), peer) != trusted.end();
}

std::string client_address(const std::string& peer, const std::vector<std::string>& forwarded_for,
                           const std::vector<std::string>& trusted) {
    if (forwarded_for.empty() || !trusted_proxy(peer, trusted)) {
        return peer;
    }
    std::string_view last = forwarded_for.back();
    const std::size_t comma = last.rfind(',');
    if (comma != std::string_view::npos) {
        last.remove_prefix(comma + 1);
    }
    const std::size_t begin = last.find_first_not_of(" \t");
    const std::size_t end = last.find_last_not_of(" \t");
    if (begin == std::string_view::npos) {
        return peer;
    }
    return ip_address(last.substr(begin, end - begin + 1)).value_or(peer);
}

} // namespace tessarin::server
