#include "game/board_view.h"

#include <stdexcept>
#include <string>

namespace tessarin::game {
namespace {

constexpr int kZeigerFrames = 4;

// Every picture the board can come to show, with the frames its animation runs through. A
// damaged picture set is reported here, at start-up, rather than by every tick that would
// draw the picture.
void check_pictures(const platform::PictureSet& pictures) {
    const auto require = [&](const std::string& name, int frames) {
        const platform::PictureItem& item = pictures.find(name);
        if (item.frame_count() < frames) {
            throw platform::PictureSetError("Image '" + name + "' holds " +
                                            std::to_string(item.frame_count()) + " of its " +
                                            std::to_string(frames) + " frames");
        }
    };
    for (int wert = -11; wert <= 11; ++wert) {
        require(BoardView::picture_name(wert), 1); // 0: the empty cell
    }
    require("zeiger", kZeigerFrames);
    require("metall", 1);
}

void take_picture(platform::Sprite& sprite, const platform::PictureItem& item) {
    sprite.picture = &item;
    sprite.width = item.frame_width();
    sprite.height = item.frame_height();
}

} // namespace

BoardView::BoardView(const platform::PictureSet& pictures, const Werte& werte, int spalte,
                     int zeile)
    : pictures_(pictures) {
    check_pictures(pictures_);
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            auto& stein = engine_.create<TStein>();
            stein.wert = werte[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(r - 1)];
            take_picture(stein, pictures_.find(picture_name(stein.wert)));
            stein.x = c * cell_size;
            stein.y = r * cell_size;
            stein.animation = {
                .count = 1, .looped = false, .speed = 0.02, .position = 0, .first = 0};
            stein.set_depth(1);
            steine_[index(c, r)] = &stein;
        }
    }

    zeiger_ = &engine_.create<TZeiger>();
    take_picture(*zeiger_, pictures_.find("zeiger"));
    zeiger_->x = spalte * cell_size;
    zeiger_->y = zeile * cell_size;
    zeiger_->animation = {
        .count = kZeigerFrames, .looped = true, .speed = 0.15, .position = 0, .first = 0};
    zeiger_->set_depth(2);

    hintergrund_ = &engine_.create<TBackg>();
    take_picture(*hintergrund_, pictures_.find("metall"));
    hintergrund_->x = 0;
    hintergrund_->y = 0;
    hintergrund_->animation = {
        .count = 1, .looped = false, .speed = 0.02, .position = 0, .first = 0};
}

void BoardView::set_wert(int spalte, int zeile, int wert) {
    TStein& stein = *steine_[index(spalte, zeile)];
    stein.picture = &pictures_.find(picture_name(wert, look_.clear_stones));
    stein.wert = wert;
}

void BoardView::set_zeiger_x(int spalte) {
    zeiger_->x = spalte * cell_size;
}

void BoardView::set_zeiger_y(int zeile) {
    zeiger_->y = zeile * cell_size;
}

void BoardView::set_look(const Look& look) {
    if (look.clear_stones != look_.clear_stones) {
        if (look.clear_stones) {
            for (int wert = -11; wert <= 11; ++wert) {
                pictures_.find(picture_name(wert, true)); // the whole set, before any stone
            }
        }
        look_.clear_stones = look.clear_stones;
        for (TStein* stein : steine_) {
            stein->picture = &pictures_.find(picture_name(stein->wert, look_.clear_stones));
        }
    }
    if (look.still_pointer != look_.still_pointer) {
        look_.still_pointer = look.still_pointer;
        zeiger_->animation.position = 0;
        zeiger_->animation.count = look_.still_pointer ? 1 : kZeigerFrames;
    }
}

void BoardView::move() {
    engine_.move(1);
}

void BoardView::draw(platform::BackSurface& target) const {
    target.clear();
    engine_.draw(target);
}

void BoardView::tick(platform::BackSurface& target) {
    move();
    draw(target);
}

std::string BoardView::picture_name(int wert, bool clear) {
    if (wert == 0) {
        return "leer";
    }
    return clear ? "clear" + std::to_string(wert) : std::to_string(wert);
}

std::size_t BoardView::index(int spalte, int zeile) {
    if (spalte < 1 || spalte > 8 || zeile < 1 || zeile > 8) {
        throw std::out_of_range("No cell (" + std::to_string(spalte) + ", " +
                                std::to_string(zeile) + ")");
    }
    return static_cast<std::size_t>((spalte - 1) * 8 + (zeile - 1));
}

} // namespace tessarin::game
