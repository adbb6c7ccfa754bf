#pragma once

#include "platform/draw/back_surface.h"
#include "platform/draw/picture_set.h"

namespace tessarin::platform {

class SpriteEngine;

// Frame animation of a sprite. The frame shown is `first + trunc(position)`.
struct Animation {
    int count = 0;         // number of frames
    bool looped = false;   // wraps around, or stops on the last frame
    double speed = 0.0;    // frames per move
    double position = 0.0; // from 0
    int first = 0;         // first frame

    // One step: position += speed * move_count, then wrap (looped) or stop at the ends.
    void advance(int move_count);
    int frame() const;
};

// A picture item shown at a position. Sprites live in a SpriteEngine, which creates and owns
// them and draws them in depth order; none is destroyed while its engine lives.
class Sprite {
public:
    virtual ~Sprite() = default;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    double x = 0.0;
    double y = 0.0;
    int width = 0;
    int height = 0;
    bool visible = true;
    const PictureItem* picture = nullptr; // nothing is drawn without one
    Animation animation;

    int depth() const { return depth_; }
    // Takes the sprite out of its engine's depth order and puts it back at its new place at once.
    void set_depth(int depth);

    // Advances the animation by `move_count` steps.
    void move(int move_count) { animation.advance(move_count); }

    // Draws the current frame at the position truncated to whole pixels, keyed or opaque as
    // the picture item says; nothing when invisible or without a picture.
    void draw(BackSurface& target) const;

protected:
    Sprite() = default;

private:
    friend class SpriteEngine;
    SpriteEngine* engine_ = nullptr;
    int depth_ = 0;
};

} // namespace tessarin::platform
