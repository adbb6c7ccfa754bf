#pragma once

#include "platform/draw/sprite.h"

namespace tessarin::game {

// A stone on the board; its picture is named after `wert` ("leer" when the cell is empty).
class TStein : public platform::Sprite {
public:
    int wert = 0;
};

// The pointer that marks the cell to take.
class TZeiger : public platform::Sprite {};

// The metal background with its board window.
class TBackg : public platform::Sprite {};

} // namespace tessarin::game
