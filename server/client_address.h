#pragma once

// Whose a connection is: the address it comes from, or, when that is a proxy the operator
// trusts (--trusted-proxy), the address the proxy says it carries for: the last one of the
// request's X-Forwarded-For, which the proxy set. From anyone else the header counts for
// nothing, since anybody may send one. Connection caps and short-code throttles count per
// this address.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::server {

// An IP address in one spelling (an IPv4 address inside IPv6 as IPv4), or nullopt when the
// text is none.
std::optional<std::string> ip_address(std::string_view text);

// Whether `peer` (as ip_address writes it) is one of the trusted proxies.
bool trusted_proxy(const std::string& peer, const std::vector<std::string>& trusted);

// The client's address for a request from `peer` with these X-Forwarded-For values (each
// header line's value, in order): the last address of the last line when the peer is a
// trusted proxy and that is an IP address; the peer's own otherwise.
std::string client_address(const std::string& peer, const std::vector<std::string>& forwarded_for,
                           const std::vector<std::string>& trusted);

} // namespace tessarin::server
