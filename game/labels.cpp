#include "game/labels.h"

namespace tessarin::game {

namespace {

using platform::Align;
using platform::LabelBorder;
using platform::LabelStyle;

LabelStyle style(platform::FontCache& fonts, bool bold, int height, Align align,
                 LabelBorder border) {
    return LabelStyle{fonts.get({"Arial", bold, height}), clSilver, clBlack, align,
                      platform::VerticalAlign::top,       border};
}

// The four upper labels: 120 x 40, centred, bold, framed with a lowered bevel.
LabelStyle name_style(platform::FontCache& fonts, int height) {
    return style(fonts, true, height, Align::center, LabelBorder::sunken);
}

LabelStyle caption_style(platform::FontCache& fonts) {
    return style(fonts, false, 16, Align::left, LabelBorder::none);
}

LabelStyle counter_style(platform::FontCache& fonts) {
    return style(fonts, false, 16, Align::right, LabelBorder::none);
}

} // namespace

GameLabels::GameLabels(platform::FontCache& fonts)
    : txt_spieler1({612, 70, 120, 40}, "Spieler 1", name_style(fonts, 19)),
      txt_punkte1({612, 120, 120, 40}, "0", name_style(fonts, 27)),
      txt_spieler2({612, 210, 120, 40}, "Spieler 2", name_style(fonts, 19)),
      txt_punkte2({612, 260, 120, 40}, "0", name_style(fonts, 27)),
      txt_Leveltxt({610, 370, 41, 22}, "Level", caption_style(fonts)),
      txt_Spieltxt({610, 395, 40, 22}, "Spiel", caption_style(fonts)),
      txt_wintxt({610, 420, 78, 22}, "Gewonnen", caption_style(fonts)),
      txt_verlorentxt({610, 445, 63, 22}, "Verloren", caption_style(fonts)),
      txt_level({690, 370, 41, 22}, "1", counter_style(fonts)),
      txt_spiel({690, 395, 40, 22}, "1", counter_style(fonts)),
      txt_gewonnen({690, 420, 40, 22}, "0", counter_style(fonts)),
      txt_verloren({690, 445, 40, 22}, "0", counter_style(fonts)) {}

platform::Label& GameLabels::operator[](rules::Label which) {
    switch (which) {
    case rules::Label::txt_punkte1:
        return txt_punkte1;
    case rules::Label::txt_punkte2:
        return txt_punkte2;
    case rules::Label::txt_level:
        return txt_level;
    case rules::Label::txt_spiel:
        return txt_spiel;
    case rules::Label::txt_gewonnen:
        return txt_gewonnen;
    case rules::Label::txt_verloren:
        return txt_verloren;
    }
    return txt_punkte1;
}

void GameLabels::draw(SDL_Surface& target) const {
    for (const platform::Label* label :
         {&txt_spieler1, &txt_punkte1, &txt_spieler2, &txt_punkte2, &txt_Leveltxt, &txt_Spieltxt,
          &txt_wintxt, &txt_verlorentxt, &txt_level, &txt_spiel, &txt_gewonnen, &txt_verloren}) {
        label->draw(target);
    }
}

} // namespace tessarin::game
