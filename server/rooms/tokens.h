#pragma once

// Room tokens, resume tokens and short codes, drawn from a source of secure random bytes (the
// server's is the system's, secure_random.h; tests bring their own).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tessarin::server {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual void fill(std::span<std::uint8_t> bytes) = 0;
};

// 128 random bits as 22 characters of URL-safe base64.
std::string make_token(ByteSource& bytes);
// 30 random bits as a short code (online/protocol/codec.h: kCodeLength of kCodeAlphabet).
std::string make_code(ByteSource& bytes);

} // namespace tessarin::server
