// The online message parser fed any bytes: it must never crash, and whatever it accepts must
// be exactly what encoding the parsed message gives back (one text per message), short enough
// and valid UTF-8.

#include "online/protocol/codec.h"
#include "online/protocol/names.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessarin::online;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Decoded decoded = decode(text);
    if (decoded.message.has_value() != (decoded.error == DecodeError::none)) {
        std::abort();
    }
    if (decoded.message) {
        if (encode(*decoded.message) != text || text.size() > kMaxMessageBytes ||
            !valid_utf8(text) ||
            (!from_client(*decoded.message) && !from_server(*decoded.message))) {
            std::abort();
        }
    }
    return 0;
}
