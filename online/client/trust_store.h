#pragma once

// Where a wss:// connection finds the certificates it trusts: the system's own store, one file
// per system (trust_store_linux.cpp, ...).

#include <boost/asio/ssl/context.hpp>

namespace tessarin::online::wire {

// Makes `context` trust the system's certificate authorities.
void trust_system_store(boost::asio::ssl::context& context);

} // namespace tessarin::online::wire
