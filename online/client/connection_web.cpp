// The connection in the browser: the page's WebSocket through emscripten's API. The browser
// runs the socket between the program's frames and calls back into it then; poll() watches
// the time a connect may take and the line's silence: a page cannot send the WebSocket's own
// pings, so a quiet line is asked with the protocol's ping and given up when nothing at all
// comes back. A host name is fine here: the browser resolves it.

#include "online/client/connection.h"
#include "online/protocol/codec.h"

#include <cstdint>
#include <deque>
#include <emscripten.h>
#include <emscripten/websocket.h>
#include <utility>

namespace tessarin::online {

namespace {

// clang-format off
// A page that came over https may only open wss:// connections.
EM_JS(int, page_is_secure, (), {
    return typeof location !== "undefined" && location.protocol === "https:" ? 1 : 0;
});
// clang-format on

// Close codes that say no close frame came: the line broke (1006) or the frame had no code
// (1005).
constexpr unsigned short kNoStatus = 1005;
constexpr unsigned short kAbnormal = 1006;

} // namespace

struct Connection::Impl {
    struct Frame {
        std::string text;
        bool binary = false;
    };
    EMSCRIPTEN_WEBSOCKET_T socket = 0;
    std::deque<Frame> queue; // sent once the line is open
    std::vector<Message> received;
    Link link = Link::connecting;
    bool close_asked = false;
    bool closing = false;
    bool failed = false; // the browser reported an error
    int code = 0;
    std::string error;
    std::chrono::steady_clock::time_point connect_until;
    std::chrono::milliseconds timeout{0};
    std::chrono::steady_clock::time_point heard; // the last sign of life from the server
    bool pinged = false;                         // asked since then
    std::int64_t next_stamp = 1;

    void write(const Frame& frame) {
        if (frame.binary) {
            emscripten_websocket_send_binary(socket, const_cast<char*>(frame.text.data()),
                                             static_cast<std::uint32_t>(frame.text.size()));
        } else {
            emscripten_websocket_send_utf8_text(socket, frame.text.c_str());
        }
    }

    void do_close() {
        if (closing || link == Link::closed) {
            return;
        }
        closing = true;
        emscripten_websocket_close(socket, 1000, nullptr);
    }

    // The line is over for this object: no more callbacks into it.
    void detach() {
        if (socket > 0) {
            emscripten_websocket_delete(socket);
            socket = 0;
        }
    }

    void end(const std::string& why) {
        if (link == Link::closed) {
            return;
        }
        if (socket > 0 && !closing) {
            emscripten_websocket_close(socket, 1000, nullptr);
        }
        detach();
        link = Link::closed;
        queue.clear();
        if (error.empty()) {
            error = why;
        }
    }

    static EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* data) {
        auto& self = *static_cast<Impl*>(data);
        self.link = Link::open;
        self.heard = std::chrono::steady_clock::now();
        self.pinged = false;
        while (!self.queue.empty()) {
            self.write(self.queue.front());
            self.queue.pop_front();
        }
        if (self.close_asked) {
            self.do_close();
        }
        return EM_TRUE;
    }

    static EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* event, void* data) {
        auto& self = *static_cast<Impl*>(data);
        if (self.link != Link::open || self.close_asked) {
            return EM_TRUE;
        }
        self.heard = std::chrono::steady_clock::now();
        self.pinged = false;
        std::size_t size = event->numBytes;
        // A text frame arrives with a NUL after it, counted in numBytes.
        if (event->isText && size > 0 && event->data[size - 1] == 0) {
            --size;
        }
        Decoded d = decode(std::string(reinterpret_cast<const char*>(event->data), size));
        if (!d.message || !from_server(*d.message)) {
            self.error = "the server sent a message this client cannot read";
            self.close_asked = true;
            self.do_close();
            return EM_TRUE;
        }
        self.received.push_back(std::move(*d.message));
        return EM_TRUE;
    }

    static EM_BOOL on_error(int, const EmscriptenWebSocketErrorEvent*, void* data) {
        static_cast<Impl*>(data)->failed = true;
        return EM_TRUE;
    }

    static EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent* event, void* data) {
        auto& self = *static_cast<Impl*>(data);
        const bool was_open = self.link == Link::open;
        self.code = event->code == kNoStatus || event->code == kAbnormal ? 0 : event->code;
        // The browser tells no reason for a failure (on purpose): only when it happened.
        std::string why;
        if (!was_open) {
            why = "the connection was refused or could not be made";
        } else if (event->code == kAbnormal || (self.failed && !self.closing)) {
            why = "the connection was lost";
        }
        self.end(why);
        return EM_TRUE;
    }
};

// The page's own scheme chooses ws:// or wss:// (page_is_secure), not the caller.
Connection::Connection(const std::string& address, std::uint16_t port, Security,
                       std::chrono::milliseconds timeout, std::shared_ptr<ResolvedAddresses>)
    : impl_(std::make_unique<Impl>()) {
    if (!emscripten_websocket_is_supported()) {
        impl_->link = Link::closed;
        impl_->error = "this browser has no WebSocket";
        return;
    }
    const bool v6 = address.find(':') != std::string::npos;
    const std::string url = std::string(page_is_secure() != 0 ? "wss://" : "ws://") +
                            (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url.c_str();
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) {
        impl_->link = Link::closed;
        impl_->error = "'" + url + "' cannot be opened";
        return;
    }
    impl_->socket = socket;
    impl_->connect_until = std::chrono::steady_clock::now() + timeout;
    impl_->timeout = timeout;
    Impl* self = impl_.get();
    emscripten_websocket_set_onopen_callback(socket, self, &Impl::on_open);
    emscripten_websocket_set_onmessage_callback(socket, self, &Impl::on_message);
    emscripten_websocket_set_onerror_callback(socket, self, &Impl::on_error);
    emscripten_websocket_set_onclose_callback(socket, self, &Impl::on_close);
}

Connection::~Connection() {
    impl_->end({});
}

void Connection::poll() {
    Impl& impl = *impl_;
    const auto now = std::chrono::steady_clock::now();
    if (impl.link == Link::connecting && now >= impl.connect_until) {
        impl.end("the server did not answer in time");
        return;
    }
    if (impl.link != Link::open) {
        return;
    }
    const auto quiet = now - impl.heard;
    if (quiet >= impl.timeout) {
        // A close this side asked for that the server never finished is over all the same.
        impl.end(impl.closing ? std::string() : "the connection was lost");
    } else if (impl.closing) {
        return;
    } else if (!impl.pinged && quiet >= impl.timeout / 2) {
        impl.pinged = true;
        impl.write({encode(Ping{impl.next_stamp++}), false});
    }
}

Link Connection::link() const {
    return impl_->link;
}

void Connection::send(const Message& message) {
    send_raw(encode(message));
}

void Connection::send_raw(std::string text, bool binary) {
    Impl& impl = *impl_;
    if (impl.link == Link::closed || impl.close_asked) {
        return;
    }
    Impl::Frame frame{std::move(text), binary};
    if (impl.link == Link::open) {
        impl.write(frame);
    } else {
        impl.queue.push_back(std::move(frame));
    }
}

std::vector<Message> Connection::take_received() {
    return std::exchange(impl_->received, {});
}

void Connection::close() {
    impl_->close_asked = true;
    if (impl_->link == Link::open) {
        impl_->do_close();
    }
}

void Connection::drop() {
    // A page cannot break a line without its close frame; the server sees the line end
    // without the player leaving, which is what a lost line is to it.
    impl_->end({});
}

int Connection::close_code() const {
    return impl_->code;
}

const std::string& Connection::error() const {
    return impl_->error;
}

} // namespace tessarin::online
