// RESP2 replies, their incremental parser and the encoding of commands (resp.h).

#include "server/store/resp.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace tessarin::server::store {

namespace {

// A whole decimal number, optionally negative, nothing else.
bool whole_number(std::string_view text, std::int64_t& value) {
    if (text.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

std::string printable(char c) {
    if (c >= 0x21 && c <= 0x7e) {
        return std::string("'") + c + "'";
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return hex;
}

// A line's text in an error message: at most 20 bytes of it, the others as hex.
std::string shown(std::string_view line) {
    std::string out = "'";
    for (const char c : line.substr(0, 20)) {
        out += c >= 0x20 && c <= 0x7e ? std::string(1, c) : printable(c);
    }
    return out + (line.size() > 20 ? "...'" : "'");
}

} // namespace

const char* to_string(ReplyType type) {
    switch (type) {
    case ReplyType::simple:
        return "simple string";
    case ReplyType::error:
        return "error";
    case ReplyType::integer:
        return "integer";
    case ReplyType::bulk:
        return "bulk string";
    case ReplyType::null:
        return "null bulk string";
    case ReplyType::array:
        return "array";
    case ReplyType::null_array:
        return "null array";
    }
    return "?";
}

std::string describe(const Reply& reply) {
    switch (reply.type) {
    case ReplyType::simple:
        return reply.text;
    case ReplyType::error:
        return "(error) " + reply.text;
    case ReplyType::integer:
        return "(integer) " + std::to_string(reply.integer);
    case ReplyType::bulk:
        return "\"" + reply.text + "\"";
    case ReplyType::null:
        return "(nil)";
    case ReplyType::null_array:
        return "(nil array)";
    case ReplyType::array: {
        std::string out = "[";
        for (std::size_t i = 0; i < reply.elements.size(); ++i) {
            out += (i > 0 ? ", " : "") + describe(reply.elements[i]);
        }
        return out + "]";
    }
    }
    return "?";
}

void RespParser::feed(std::string_view bytes) {
    buffer_.append(bytes);
}

RespParser::Status RespParser::fail(std::string why) {
    error_ = "malformed RESP reply: " + std::move(why);
    stack_.clear();
    return Status::error;
}

// The line that begins after the type byte at pos_, without its CR LF. false: not whole yet,
// or `bad` (then error_ says why).
bool RespParser::read_line(std::string_view& line, bool& bad) {
    const std::size_t start = pos_ + 1;
    // Where the carriage return is at the latest; the scan stops there, so that a line over
    // the cap is refused alike however its bytes came.
    const std::size_t last = start + limits_.max_line;
    std::size_t i = std::max(start, pos_ + line_scanned_);
    for (; i < buffer_.size() && i <= last; ++i) {
        const char c = buffer_[i];
        if (c == '\n') {
            fail("line feed without carriage return");
            bad = true;
            return false;
        }
        if (c != '\r') {
            continue;
        }
        if (i + 1 >= buffer_.size()) {
            break; // the line feed may come with the next bytes
        }
        if (buffer_[i + 1] != '\n') {
            fail("carriage return without line feed");
            bad = true;
            return false;
        }
        line = std::string_view(buffer_).substr(start, i - start);
        return true;
    }
    line_scanned_ = i - pos_;
    if (i > last) {
        fail("line over the cap of " + std::to_string(limits_.max_line) + " bytes");
        bad = true;
    }
    return false;
}

RespParser::Item RespParser::read_item(Reply& out, std::size_t& count) {
    if (pos_ >= buffer_.size()) {
        return Item::incomplete;
    }
    const char type = buffer_[pos_];
    if (type != '+' && type != '-' && type != ':' && type != '$' && type != '*') {
        fail("bad type byte " + printable(type));
        return Item::error;
    }
    std::string_view line;
    bool bad = false;
    if (!read_line(line, bad)) {
        return bad ? Item::error : Item::incomplete;
    }
    const std::size_t after_line = pos_ + 1 + line.size() + 2;
    std::int64_t n = 0;
    switch (type) {
    case '+':
    case '-':
        out = type == '+' ? Reply::simple_string(std::string(line))
                          : Reply::error_text(std::string(line));
        break;
    case ':':
        if (!whole_number(line, n)) {
            fail("bad integer " + shown(line));
            return Item::error;
        }
        out = Reply::number(n);
        break;
    case '$': {
        if (!whole_number(line, n) || n < -1) {
            fail("bad bulk string length " + shown(line));
            return Item::error;
        }
        if (n == -1) {
            out = Reply::null_bulk();
            break;
        }
        const auto size = static_cast<std::uint64_t>(n);
        if (size > limits_.max_bulk) {
            fail("bulk string of " + std::to_string(size) + " bytes, over the cap of " +
                 std::to_string(limits_.max_bulk));
            return Item::error;
        }
        if (buffer_.size() - after_line < size + 2) {
            return Item::incomplete;
        }
        if (buffer_.compare(after_line + size, 2, "\r\n") != 0) {
            fail("bulk string of " + std::to_string(size) + " bytes not followed by CR LF");
            return Item::error;
        }
        out = Reply::bulk_string(buffer_.substr(after_line, size));
        pos_ = after_line + size + 2;
        line_scanned_ = 0;
        return Item::value;
    }
    case '*':
        if (!whole_number(line, n) || n < -1) {
            fail("bad array length " + shown(line));
            return Item::error;
        }
        if (n > 0 && static_cast<std::uint64_t>(n) > limits_.max_elements) {
            fail("array of " + std::to_string(n) + " elements, over the cap of " +
                 std::to_string(limits_.max_elements));
            return Item::error;
        }
        pos_ = after_line;
        line_scanned_ = 0;
        if (n <= 0) {
            out = n == -1 ? Reply::null_array() : Reply::array({});
            return Item::value;
        }
        count = static_cast<std::size_t>(n);
        return Item::open_array;
    }
    pos_ = after_line;
    line_scanned_ = 0;
    return Item::value;
}

RespParser::Status RespParser::next(Reply& out) {
    if (failed()) {
        return Status::error;
    }
    for (;;) {
        Reply item;
        std::size_t count = 0;
        switch (read_item(item, count)) {
        case Item::incomplete:
            if (pos_ > 0 && (pos_ == buffer_.size() || pos_ >= (64u << 10))) {
                buffer_.erase(0, pos_);
                pos_ = 0;
            }
            return Status::incomplete;
        case Item::error:
            return Status::error;
        case Item::open_array:
            if (stack_.size() >= limits_.max_depth) {
                return fail("arrays nested deeper than " + std::to_string(limits_.max_depth));
            }
            stack_.push_back({Reply::array({}), count});
            continue;
        case Item::value:
            break;
        }
        bool whole = true;
        while (!stack_.empty()) {
            Frame& top = stack_.back();
            top.array.elements.push_back(std::move(item));
            if (--top.left > 0) {
                whole = false;
                break;
            }
            item = std::move(top.array);
            stack_.pop_back();
        }
        if (whole) {
            out = std::move(item);
            if (pos_ == buffer_.size() || pos_ >= (64u << 10)) {
                buffer_.erase(0, pos_);
                pos_ = 0;
            }
            return Status::complete;
        }
    }
}

void append_command(std::string& out, const std::vector<std::string>& args) {
    out += '*';
    out += std::to_string(args.size());
    out += "\r\n";
    for (const std::string& a : args) {
        out += '$';
        out += std::to_string(a.size());
        out += "\r\n";
        out += a;
        out += "\r\n";
    }
}

std::string encode_command(const std::vector<std::string>& args) {
    std::string out;
    append_command(out, args);
    return out;
}

} // namespace tessarin::server::store
