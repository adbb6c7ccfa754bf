#pragma once

// The game screen without a display: SDL's offscreen video, the generated picture set, deals
// drawn from a script, and frame steps with the input states the test holds. The window stays
// hidden until a test shows it, so frame steps draw nothing (and wait for no frame) until then.

#include "game/game_screen.h"
#include "platform/draw/picture_set.h"
#include "platform/loop/application.h"
#include "platform/text/font.h"
#include "rules/game_state.h"
#include "tests/platform/support/offscreen_video.h"
#include "tests/rules/support/scripted_random.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace tessarin::game::testing {

// A deal's stone value for column c and row r (1..8 each); never 0.
using WertVon = std::function<int(int c, int r)>;

struct Zelle {
    int c = 0;
    int r = 0;
};

class GameScreenTest : public platform::testing::OffscreenVideo {
protected:
    // Queues the draws of one deal: the values column by column, then the start cell: the
    // cell (a + 1, b + 1) is emptied and the pointer stands on (a + 2, b + 1).
    void deal(const WertVon& wert, int a, int b);
    // The first deal from the queued draws, two players named "Eins" and "Zwei".
    void start();

    void tick(const rules::Input& input = {});
    // The player to move steers to `ziel` (player 1 holds right along the row, player 2 down
    // along the column) and takes the stone there with one tick of button 1.
    ::testing::AssertionResult take_at(Zelle ziel);
    // The takes that end a freshly dealt game (one empty cell, nothing taken yet), for either
    // player opening: the opener's line and a line beside it are taken in turn until the line
    // through the empty cell is empty for the player who would move next.
    std::vector<Zelle> takes_to_end() const;
    // Plays the current game to its end along takes_to_end(), calling `after_take` after
    // every take but the last. The next deal must be queued.
    ::testing::AssertionResult play_to_end(const std::function<void()>& after_take = {});

    const rules::GameState& state() const { return form.state(); }

    rules::testing::ScriptedRandom zufall;
    platform::PictureSet pictures{TESSARIN_PICTURE_DIR};
    platform::FontCache fonts;
    platform::Application application{"Tessarin"};
    TForm1 form{application, pictures, fonts, zufall, "Tessarin", nullptr};
};

} // namespace tessarin::game::testing
