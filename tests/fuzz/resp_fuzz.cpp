// The Redis client's RESP2 parser (server/store/resp.h) fed any bytes: it must never crash nor
// take memory beyond its caps, and the bytes fed in pieces (of a size the first byte picks)
// must give the same replies and the same end (incomplete, or the same error) as fed whole.

#include "server/store/resp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tessarin::server::store::Reply;
using tessarin::server::store::RespLimits;
using tessarin::server::store::RespParser;

struct Outcome {
    std::vector<Reply> replies;
    RespParser::Status end = RespParser::Status::incomplete;
    std::string error;
};

// Small caps, so that short inputs reach them.
RespLimits small_limits() {
    RespLimits limits;
    limits.max_bulk = 4096;
    limits.max_line = 256;
    limits.max_elements = 1024;
    limits.max_depth = 32;
    return limits;
}

Outcome parse(std::string_view bytes, std::size_t piece) {
    RespParser parser(small_limits());
    Outcome out;
    for (std::size_t at = 0; at < bytes.size() && out.end != RespParser::Status::error;
         at += piece) {
        parser.feed(bytes.substr(at, piece));
        Reply reply;
        while ((out.end = parser.next(reply)) == RespParser::Status::complete) {
            out.replies.push_back(std::move(reply));
        }
    }
    out.error = parser.error();
    if (out.end == RespParser::Status::error && out.error.empty()) {
        std::abort();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Outcome whole = parse(bytes, bytes.size() + 1);
    const Outcome pieces = parse(bytes, piece);
    if (whole.replies != pieces.replies || whole.end != pieces.end || whole.error != pieces.error) {
        std::abort();
    }
    return 0;
}
