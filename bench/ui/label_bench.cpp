// Redrawing the game screen's twelve labels into an 800 x 600 frame, every tick; a name
// label and a name field showing names in several scripts (fallback faces, right to left).

#include "platform/controls/edit_field.h"
#include "platform/controls/label.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace tessarin::platform {
namespace {

struct LabelSet {
    FontCache fonts;
    std::vector<Label> labels;
    SurfaceHandle frame{SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_RGB888)};

    LabelSet() {
        const SDL_Color silver{192, 192, 192, 255};
        const SDL_Color black{0, 0, 0, 255};
        auto style = [&](const FontSpec& wanted, Align align, LabelBorder border) {
            LabelStyle s;
            s.font = fonts.get(wanted);
            s.text_colour = silver;
            s.background = black;
            s.align = align;
            s.border = border;
            return s;
        };
        const auto name = style({"Arial", true, 19}, Align::center, LabelBorder::sunken);
        const auto score = style({"Arial", true, 27}, Align::center, LabelBorder::sunken);
        const auto caption = style({"Arial", false, 16}, Align::left, LabelBorder::none);
        const auto number = style({"Arial", false, 16}, Align::right, LabelBorder::none);
        labels.emplace_back(SDL_Rect{612, 70, 120, 40}, "Spieler 1", name);
        labels.emplace_back(SDL_Rect{612, 120, 120, 40}, "0", score);
        labels.emplace_back(SDL_Rect{612, 210, 120, 40}, "Spieler 2", name);
        labels.emplace_back(SDL_Rect{612, 260, 120, 40}, "0", score);
        labels.emplace_back(SDL_Rect{610, 370, 41, 22}, "Level", caption);
        labels.emplace_back(SDL_Rect{610, 395, 40, 22}, "Spiel", caption);
        labels.emplace_back(SDL_Rect{610, 420, 78, 22}, "Gewonnen", caption);
        labels.emplace_back(SDL_Rect{610, 445, 63, 22}, "Verloren", caption);
        labels.emplace_back(SDL_Rect{690, 370, 41, 22}, "1", number);
        labels.emplace_back(SDL_Rect{690, 395, 40, 22}, "1", number);
        labels.emplace_back(SDL_Rect{690, 420, 40, 22}, "0", number);
        labels.emplace_back(SDL_Rect{690, 445, 40, 22}, "0", number);
    }

    void draw() {
        for (const Label& label : labels) {
            label.draw(*frame);
        }
    }
};

void BM_TwelveLabelsUnchanged(benchmark::State& state) {
    LabelSet set;
    set.draw();
    for (auto _ : state) {
        set.draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TwelveLabelsUnchanged)->Unit(benchmark::kMicrosecond);

void BM_TwelveLabelsOneScoreChanges(benchmark::State& state) {
    LabelSet set;
    int score = 0;
    for (auto _ : state) {
        set.labels[1].set_text(std::to_string(++score % 200 - 100));
        set.draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TwelveLabelsOneScoreChanges)->Unit(benchmark::kMicrosecond);

const std::string latin_name = "Spieler 1";
// Arabic, kanji, Greek and an emoji: four fallback faces and a right-to-left run.
const std::string mixed_name = "Ali \xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xE6\x9D\xB1\xE4\xBA\xAC "
                               "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7 \xF0\x9F\x98\x80";

// A name label whose text changes every tick: lay out and render the line again (the
// faces of its characters are known after the first tick).
void BM_NameLabelChanges(benchmark::State& state) {
    FontCache fonts;
    SurfaceHandle frame{SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_RGB888)};
    LabelStyle style;
    style.font = fonts.get({"Arial", true, 19});
    style.align = Align::center;
    style.border = LabelBorder::sunken;
    const std::string& name = state.range(0) == 0 ? latin_name : mixed_name;
    Label label(SDL_Rect{612, 70, 120, 40}, name, style);
    int tick = 0;
    for (auto _ : state) {
        label.set_text(name + (++tick % 2 == 0 ? "" : " "));
        label.draw(*frame);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NameLabelChanges)->ArgName("mixed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A focused name field drawn every tick: caret, scrolling and measuring, no typing.
void BM_NameFieldDraw(benchmark::State& state) {
    FontCache fonts;
    SurfaceHandle frame{SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_RGB888)};
    EditFieldStyle style;
    style.font = fonts.get({"Arial", true, 13});
    EditField field(SDL_Rect{300, 280, 121, 17}, state.range(0) == 0 ? latin_name : mixed_name,
                    style);
    field.set_focus(true);
    std::chrono::milliseconds now{0};
    for (auto _ : state) {
        now += std::chrono::milliseconds(16);
        field.draw(*frame, now);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NameFieldDraw)->ArgName("mixed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tessarin::platform
