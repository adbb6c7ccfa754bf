#include "platform/controls/message_box.h"

#include "platform/controls/error_box.h"
#include "platform/controls/system_box.h"
#include "platform/loop/modal.h"
#include "platform/loop/sdl_init.h"
#include "platform/text/utf8.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessarin::platform {

namespace {

// The box as a state of the application's loop; `closed` once it has gone.
class BoxInTheLoop final : public Modal {
public:
    BoxInTheLoop(std::unique_ptr<ErrorBox> box, std::function<void()> closed)
        : box_(std::move(box)), closed_(std::move(closed)) {}

    bool handle(const SDL_Event& event) override {
        if (box_->handle(event) == ErrorBox::Fate::kept) {
            kept_.push_back(event);
        }
        return !box_->dismissed();
    }
    void end() override {
        box_->close(kept_);
        box_.reset();
        closed_();
    }

private:
    std::unique_ptr<ErrorBox> box_;
    std::function<void()> closed_;
    std::vector<SDL_Event> kept_;
};

// Our box, shown now; `closed` once it has gone (at once where the box waits in its own loop,
// later where the application's loop carries it).
bool show_own_box(const std::string& title, const std::string& text, SDL_Window* parent,
                  const std::function<void()>& closed) {
    const ModalWay way = modal_way();
    if (video_is_headless() || way == ModalWay::none) {
        return false; // nobody would see it, and nothing could close it
    }
    std::unique_ptr<ErrorBox> box;
    try {
        box = std::make_unique<ErrorBox>(title, text, parent);
    } catch (const std::exception&) {
        return false; // no font, no window: the system's box may still work
    }
    if (way == ModalWay::loop) {
        box->show();
        open_modal(std::make_unique<BoxInTheLoop>(std::move(box), closed));
        return true;
    }
    SdlEventSource events;
    box->run(events);
    closed();
    return true;
}

} // namespace

bool try_show_error_box(const std::string& title, const std::string& text, SDL_Window* parent) {
    const std::string clean_title = utf8::sanitize(title);
    const std::string clean_text = utf8::sanitize(text);
    // As with a system message box, the window that had the keyboard focus gets it back
    // when the box closes (without a window manager X would leave it nowhere).
    SDL_Window* focused = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetKeyboardFocus() : nullptr;
    if (parent == nullptr) {
        parent = focused;
    }
    const auto give_the_focus_back = [focused] {
        if (focused != nullptr && (SDL_GetWindowFlags(focused) & SDL_WINDOW_SHOWN) != 0) {
            SDL_SetWindowInputFocus(focused);
        }
    };
    const auto system_box = [&] {
        if (!show_system_box(clean_title, clean_text, parent)) {
            return false;
        }
        give_the_focus_back();
        return true;
    };
    if (system_box_first()) {
        return system_box() || show_own_box(clean_title, clean_text, parent, give_the_focus_back);
    }
    return show_own_box(clean_title, clean_text, parent, give_the_focus_back) || system_box();
}

void show_error_box(const std::string& title, const std::string& text, SDL_Window* parent) {
    if (!try_show_error_box(title, text, parent)) {
        std::fprintf(stderr, "%s: %s\n", utf8::sanitize(title).c_str(),
                     utf8::sanitize(text).c_str());
    }
}

void report_fatal_error(const std::string& program, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
    show_fatal_error(program, utf8::sanitize(text));
}

} // namespace tessarin::platform
