// A small form on the UI layer for trying it by hand (or under Xvfb with xdotool): a window
// with labels, an edit field and a tick counter, presented every tick.
//   Click "open" to run the browser launcher; F2 throws from a handler; Esc ends.

#include "platform/controls/edit_field.h"
#include "platform/controls/label.h"
#include "platform/loop/application.h"
#include "platform/screen/presenter.h"
#include "platform/system/url_opener.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using namespace tessarin::platform;

class DemoForm {
public:
    explicit DemoForm(Application& app) : app_(app) {
        const SDL_Color black{0, 0, 0, 255};
        const SDL_Color silver{192, 192, 192, 255};
        const SDL_Color green{0, 128, 0, 255};
        LabelStyle boxed{fonts_.get({"Arial", true, 19}),
                         silver,
                         black,
                         Align::center,
                         VerticalAlign::top,
                         LabelBorder::sunken};
        LabelStyle plain{fonts_.get({"Arial", false, 16}),
                         silver,
                         black,
                         Align::right,
                         VerticalAlign::top,
                         LabelBorder::none};
        LabelStyle button{fonts_.get({"Arial", true, 16}),
                          {255, 255, 255, 255},
                          green,
                          Align::center,
                          VerticalAlign::top,
                          LabelBorder::none};
        name_ = std::make_unique<Label>(SDL_Rect{20, 20, 120, 40}, "Spieler 1", boxed);
        ticks_ = std::make_unique<Label>(SDL_Rect{150, 30, 60, 22}, "0", plain);
        open_ = std::make_unique<Label>(SDL_Rect{20, 110, 57, 20}, "open", button);
        EditFieldStyle edit_style{fonts_.get({"Arial", true, 13}), {255, 255, 255, 255}, green};
        edit_ = std::make_unique<EditField>(SDL_Rect{20, 80, 121, 17}, "Spieler 1", edit_style);
        edit_->set_focus(true);
        app_.set_window_handler(window_.id(), [this](const SDL_Event& e) { on_event(e); });
        window_.show();
    }

    void tick(const TickInfo&) {
        ++count_;
        ticks_->set_text(std::to_string(count_));
        name_->set_text(edit_->text());
        SDL_FillRect(frame_.get(), nullptr, 0);
        name_->draw(*frame_);
        ticks_->draw(*frame_);
        open_->draw(*frame_);
        edit_->draw(*frame_);
        presenter_.present(*frame_);
    }

private:
    void on_event(const SDL_Event& e) {
        presenter_.handle_event(e);
        if (edit_->handle_event(e)) {
            return;
        }
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) {
            app_.terminate();
        } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F2) {
            throw std::runtime_error("F2 was pressed");
        } else if (e.type == SDL_MOUSEBUTTONDOWN && open_->contains(e.button.x, e.button.y)) {
            open_url("https://example.invalid/tessarin home");
        }
    }

    Application& app_;
    FontCache fonts_;
    Window window_{"Tessarin", 240, 140};
    Presenter presenter_{window_};
    SurfaceHandle frame_{SDL_CreateRGBSurfaceWithFormat(0, 240, 140, 32, SDL_PIXELFORMAT_RGB888)};
    std::unique_ptr<Label> name_;
    std::unique_ptr<Label> ticks_;
    std::unique_ptr<Label> open_;
    std::unique_ptr<EditField> edit_;
    long count_ = 0;
};

} // namespace

int main() {
    try {
        SdlSubsystems sdl(SDL_INIT_VIDEO);
        Application app("Tessarin");
        DemoForm form(app);
        app.set_tick([&](const TickInfo& info) { form.tick(info); });
        return app.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
