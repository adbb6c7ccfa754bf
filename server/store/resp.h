#pragma once

// RESP2, the wire format of Redis, without sockets: the replies (Reply), an incremental parser
// that is fed bytes as they come and yields whole replies (RespParser), and the encoding of a
// command as an array of bulk strings (encode_command, binary-safe).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarin::server::store {

enum class ReplyType {
    simple,     // +OK
    error,      // -ERR ...
    integer,    // :42
    bulk,       // $3 abc
    null,       // $-1
    array,      // *2 ...
    null_array, // *-1
};

const char* to_string(ReplyType type);

struct Reply {
    ReplyType type = ReplyType::null;
    std::string text;            // simple, error, bulk
    std::int64_t integer = 0;    // integer
    std::vector<Reply> elements; // array

    bool is_error() const { return type == ReplyType::error; }
    bool is_null() const { return type == ReplyType::null || type == ReplyType::null_array; }
    bool is_array() const { return type == ReplyType::array; }
    // simple or bulk string with this text
    bool is_string(std::string_view s) const {
        return (type == ReplyType::simple || type == ReplyType::bulk) && text == s;
    }

    static Reply simple_string(std::string s) { return {ReplyType::simple, std::move(s), 0, {}}; }
    static Reply error_text(std::string s) { return {ReplyType::error, std::move(s), 0, {}}; }
    static Reply number(std::int64_t n) { return {ReplyType::integer, {}, n, {}}; }
    static Reply bulk_string(std::string s) { return {ReplyType::bulk, std::move(s), 0, {}}; }
    static Reply null_bulk() { return {ReplyType::null, {}, 0, {}}; }
    static Reply null_array() { return {ReplyType::null_array, {}, 0, {}}; }
    static Reply array(std::vector<Reply> e) { return {ReplyType::array, {}, 0, std::move(e)}; }

    friend bool operator==(const Reply&, const Reply&) = default;
};

// A readable rendering for test messages and logs: "OK", "(error) ERR x", "(integer) 3",
// "\"abc\"", "(nil)", "[...]".
std::string describe(const Reply& reply);

// What a parser accepts at most; beyond it the input is malformed, whatever follows.
struct RespLimits {
    std::size_t max_bulk = 64u << 20;    // bytes of one bulk string
    std::size_t max_line = 1u << 20;     // bytes of a simple string, error or length line
    std::size_t max_elements = 1u << 20; // elements of one array
    std::size_t max_depth = 256;         // arrays inside arrays
};

class RespParser {
public:
    enum class Status { complete, incomplete, error };

    explicit RespParser(RespLimits limits = {}) : limits_(limits) {}

    // Appends bytes as they came; nothing is parsed before next().
    void feed(std::string_view bytes);
    // complete: `out` holds the next whole reply, taken from the input. incomplete: more bytes
    // are needed (nothing is lost, feed and call again). error: the input is malformed
    // (error() says how); the parser stays so, as the stream cannot be read on.
    Status next(Reply& out);

    const std::string& error() const { return error_; }
    bool failed() const { return !error_.empty(); }
    // Bytes fed and not yet part of a returned reply.
    std::size_t buffered() const { return buffer_.size() - pos_; }

private:
    enum class Item { value, open_array, incomplete, error };
    Item read_item(Reply& out, std::size_t& count);
    bool read_line(std::string_view& line, bool& bad);
    Status fail(std::string why);

    struct Frame {
        Reply array;
        std::size_t left = 0;
    };

    RespLimits limits_;
    std::string buffer_;
    std::size_t pos_ = 0;          // where the next unread item begins
    std::size_t line_scanned_ = 0; // how far past pos_ a line end was looked for in vain
    std::vector<Frame> stack_;     // arrays begun and not yet whole
    std::string error_;
};

// *<n>\r\n then $<len>\r\n<bytes>\r\n for each argument.
std::string encode_command(const std::vector<std::string>& args);
void append_command(std::string& out, const std::vector<std::string>& args);

} // namespace tessarin::server::store
