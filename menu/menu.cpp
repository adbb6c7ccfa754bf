#include "menu/menu.h"

#include "menu/title_picture.h"
#include "platform/loop/sdl_init.h"
#include "platform/screen/surface_ops.h"
#include "platform/system/home_page.h"

#include <array>

namespace tessarin::menu {

namespace {

using platform::Align;
using platform::EditField;
using platform::EditFieldStyle;
using platform::FontCache;
using platform::Label;
using platform::LabelStyle;
using platform::SurfaceHandle;

LabelStyle static_text(FontCache& fonts, int height, SDL_Color background, Align align) {
    LabelStyle style;
    style.font = fonts.get({"Arial", true, height});
    style.text_colour = clWhite;
    style.background = background;
    style.align = align;
    style.vertical = platform::VerticalAlign::top;
    return style;
}

EditFieldStyle edit(FontCache& fonts) {
    EditFieldStyle style;
    style.font = fonts.get({"Arial", true, 13});
    style.text_colour = clWhite;
    style.background = clGreen;
    style.max_characters = kMaxNameCharacters;
    return style;
}

SurfaceHandle client_surface() {
    SurfaceHandle surface(
        SDL_CreateRGBSurfaceWithFormat(0, client_width, client_height, 32, SDL_PIXELFORMAT_RGB888));
    if (!surface) {
        throw platform::SdlError("Cannot create the start menu's drawing surface");
    }
    return surface;
}

// The title picture at (0, 0) on the window colour, without the picture's transparent colour.
SurfaceHandle background_from(const std::filesystem::path& title_picture) {
    const SurfaceHandle picture = load_title_picture(title_picture);
    SurfaceHandle background = client_surface();
    SDL_FillRect(background.get(), nullptr, platform::map_colour(*background, clWindow));
    draw_without_key(*picture, *background, transparent_colour_of(*picture));
    return background;
}

bool is_enter(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

} // namespace

TForm2::TForm2(platform::Application& app, MenuSettings settings)
    : app_(app), settings_(std::move(settings)),
      window_(settings_.title, client_width, client_height, settings_.icon),
      presenter_(window_, {.path = platform::PresentPath::window_surface,
                           .render_driver = {},
                           .clock = settings_.clock}),
      background_(background_from(settings_.title_picture)), frame_(client_surface()),
      StaticText1({184, 256, 123, 20}, "Anzahl der Spieler",
                  static_text(fonts_, 13, clLime, Align::right)),
      StaticText2({312, 256, 17, 17}, "1", static_text(fonts_, 13, clGreen, Align::center)),
      StaticText3({336, 256, 17, 17}, "2", static_text(fonts_, 13, clGreen, Align::center)),
      StaticText4({184, 280, 102, 20}, "Name Spieler 1",
                  static_text(fonts_, 13, clLime, Align::right)),
      Edit1({300, 280, 121, 17}, "Spieler 1", edit(fonts_)),
      StaticText5({184, 304, 102, 20}, "Name Spieler 2",
                  static_text(fonts_, 13, clLime, Align::right)),
      Edit2({300, 304, 121, 17}, "Spieler 2", edit(fonts_)),
      StaticText6({360, 368, 57, 20}, "Start", static_text(fonts_, 16, clGreen, Align::center)),
      clickables_{{{&StaticText2, &TForm2::StaticText2Click},
                   {&StaticText3, &TForm2::StaticText3Click},
                   {&StaticText6, &TForm2::StaticText6Click}}} {
    app_.set_window_handler(window_.id(), [this](const SDL_Event& event) { handle_event(event); });
}

TForm2::~TForm2() {
    app_.remove_window_handler(window_.id());
}

void TForm2::FormCreate() {
    StaticText4.set_visible(false);
    StaticText5.set_visible(false);
    StaticText6.set_visible(false);
    Edit1.set_visible(false);
    Edit2.set_visible(false);
    changed_ = true;
    platform::offer_home_page(settings_.home_page_url);
}

void TForm2::StaticText2Click() {
    anzahl = 1;
    StaticText3.set_visible(false);
    StaticText4.set_visible(true);
    Edit1.set_visible(true);
    StaticText6.set_visible(true);
    if (focused_field() == nullptr) {
        focus(&Edit1, true);
    }
    changed_ = true;
}

void TForm2::StaticText3Click() {
    anzahl = 2;
    StaticText2.set_visible(false);
    StaticText4.set_visible(true);
    Edit1.set_visible(true);
    StaticText5.set_visible(true);
    Edit2.set_visible(true);
    StaticText6.set_visible(true);
    if (focused_field() == nullptr) {
        focus(&Edit1, true);
    }
    changed_ = true;
}

void TForm2::StaticText6Click() {
    name1 = Edit1.text();
    name2 = Edit2.text();
    // The menu is done: no field keeps the focus for keys that might still come.
    Edit1.set_focus(false);
    Edit2.set_focus(false);
    window_.hide();
    if (settings_.show_game) {
        settings_.show_game();
    }
    if (anzahl == 1) {
        name2 = "Computer";
    }
    if (settings_.spieler_setzen) {
        settings_.spieler_setzen(anzahl, name1, name2);
    }
}

namespace {
// The menu's own queued steps (SDL_UserEvent::code).
constexpr Sint32 step_form_create = 0;
constexpr Sint32 step_show = 1;
} // namespace

void TForm2::queue_own_event(Sint32 step) {
    if (own_event_ == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type == static_cast<Uint32>(-1)) {
            throw platform::SdlError("Cannot register the start menu's event");
        }
        own_event_ = type;
    }
    SDL_Event event{};
    event.type = own_event_;
    event.user.code = step;
    event.user.windowID = window_.id();
    if (SDL_PushEvent(&event) != 1) {
        throw platform::SdlError("Cannot queue a step of the start menu");
    }
}

void TForm2::run_own_event(Sint32 step) {
    if (step == step_form_create && create_queued_) {
        create_queued_ = false;
        if (show_after_create_) {
            // Queued before FormCreate runs, so it comes after a possible error box.
            show_after_create_ = false;
            queue_own_event(step_show);
        }
        FormCreate();
    } else if (step == step_show) {
        show();
    }
}

void TForm2::queue_form_create() {
    queue_own_event(step_form_create);
    create_queued_ = true;
}

void TForm2::show() {
    if (create_queued_) {
        show_after_create_ = true;
        return;
    }
    window_.show();
    changed_ = true;
    idle(); // the first frame at once, not at the next tick
}

void TForm2::handle_event(const SDL_Event& window_event) {
    presenter_.handle_event(window_event);
    // Clicks count in the menu's own 638 x 476 pixels, however large the window shows them.
    const SDL_Event event = window_.to_picture(window_event);
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.windowID == window_.id() && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            app_.terminate();
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            changed_ = true; // scaled or full screen: the next idle draws it all again
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        on_mouse_down(event);
        break;
    case SDL_MOUSEBUTTONUP:
        on_mouse_up(event.button);
        break;
    case SDL_KEYDOWN:
        on_key_down(event);
        break;
    case SDL_KEYUP:
        on_key_up(event.key);
        break;
    case SDL_TEXTINPUT:
        if (EditField* field = focused_field(); field != nullptr && field->handle_event(event)) {
            changed_ = true;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The window lost what it showed: the next idle presents the menu again.
        changed_ = true;
        break;
    default:
        if (own_event_ != 0 && event.type == own_event_) {
            run_own_event(event.user.code);
        }
        break;
    }
    if (changed_ && window_.visible()) {
        // Shown in the next frame, not at the next tick of the menu's slow pace.
        app_.set_next_tick(presenter_.next_slot());
    }
}

const TForm2::Clickable* TForm2::clickable_at(int x, int y) const {
    for (const Clickable& clickable : clickables_) {
        if (clickable.label->visible() && clickable.label->contains(x, y)) {
            return &clickable;
        }
    }
    return nullptr;
}

void TForm2::on_mouse_down(const SDL_Event& event) {
    const SDL_MouseButtonEvent& button = event.button;
    if (button.button != SDL_BUTTON_LEFT) {
        return;
    }
    pressed_ = clickable_at(button.x, button.y);
    for (EditField* field : {&Edit1, &Edit2}) {
        if (field->visible() && field->contains(button.x, button.y)) {
            field->handle_event(event); // places the caret
            focus(field, false);
            return;
        }
    }
}

// A static text is clicked when the left button goes down and up again on it.
void TForm2::on_mouse_up(const SDL_MouseButtonEvent& button) {
    if (button.button != SDL_BUTTON_LEFT) {
        return;
    }
    const Clickable* pressed = pressed_;
    pressed_ = nullptr;
    if (pressed != nullptr && pressed == clickable_at(button.x, button.y)) {
        (this->*pressed->handler)();
    }
}

void TForm2::on_key_down(const SDL_Event& event) {
    const SDL_Keysym& key = event.key.keysym;
    if (key.sym == SDLK_F11) {
        if (event.key.repeat == 0) {
            window_.toggle_fullscreen();
            changed_ = true;
        }
        return;
    }
    if (key.sym == SDLK_TAB) {
        focus_next((key.mod & KMOD_SHIFT) != 0);
        return;
    }
    EditField* field = focused_field();
    if (field == nullptr) {
        return;
    }
    if (is_enter(key.sym)) {
        enter_pressed_ = true;
        return;
    }
    if (field->handle_event(event)) {
        changed_ = true;
    }
}

// Enter in a name field starts the game when it is let go, so that the game screen does not
// find it held down (it is player 1's take key there).
void TForm2::on_key_up(const SDL_KeyboardEvent& key) {
    if (!is_enter(key.keysym.sym) || !enter_pressed_) {
        return;
    }
    enter_pressed_ = false;
    if (focused_field() != nullptr && StaticText6.visible()) {
        StaticText6Click();
    }
}

EditField* TForm2::focused_field() {
    for (EditField* field : {&Edit1, &Edit2}) {
        if (field->has_focus()) {
            return field;
        }
    }
    return nullptr;
}

void TForm2::focus(EditField* field, bool select_all) {
    for (EditField* other : {&Edit1, &Edit2}) {
        if (other != field) {
            other->set_focus(false);
        }
    }
    field->set_focus(true);
    if (select_all) {
        field->select_all();
    }
    enter_pressed_ = false;
    changed_ = true;
}

// Tab and Shift+Tab go round the visible name fields in tab order.
void TForm2::focus_next(bool backwards) {
    std::array<EditField*, 2> order{&Edit1, &Edit2};
    if (backwards) {
        std::swap(order[0], order[1]);
    }
    const EditField* current = focused_field();
    const std::size_t start = current == order[0] ? 1 : 0; // the field after the focused one
    for (std::size_t step = 0; step < order.size(); ++step) {
        EditField* candidate = order[(start + step) % order.size()];
        if (candidate->visible()) {
            focus(candidate, true);
            return;
        }
    }
}

void TForm2::idle() {
    idle(std::chrono::milliseconds(SDL_GetTicks64()));
}

void TForm2::idle(std::chrono::milliseconds now) {
    if (!window_.visible()) {
        return;
    }
    const EditField* field = focused_field();
    if ((field != nullptr && field->caret_shown(now)) != caret_drawn_) {
        changed_ = true;
    }
    if (!changed_) {
        return;
    }
    presenter_.present(render(now));
}

const SDL_Surface& TForm2::render(std::chrono::milliseconds now) {
    SDL_Surface& frame = *frame_;
    platform::draw_surface(*background_, frame, 0, 0, SDL_Rect{0, 0, frame.w, frame.h}, false);
    StaticText1.draw(frame);
    StaticText2.draw(frame);
    StaticText3.draw(frame);
    StaticText4.draw(frame);
    Edit1.draw(frame, now);
    StaticText5.draw(frame);
    Edit2.draw(frame, now);
    StaticText6.draw(frame);
    const EditField* field = focused_field();
    caret_drawn_ = field != nullptr && field->caret_shown(now);
    changed_ = false;
    return frame;
}

} // namespace tessarin::menu
