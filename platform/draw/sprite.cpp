#include "platform/draw/sprite.h"

#include "platform/draw/sprite_engine.h"

#include <algorithm>
#include <cmath>

namespace tessarin::platform {
namespace {

int whole_pixels(double position) {
    // Truncated toward zero; kept far inside int so that no value is out of range.
    return static_cast<int>(std::trunc(std::clamp(position, -1.0e9, 1.0e9)));
}

} // namespace

void Animation::advance(int move_count) {
    position += speed * move_count;
    if (looped) {
        if (count != 0) {
            const double n = count;
            position = position - std::trunc(position / n) * n;
            if (position < 0) {
                position += n;
            }
        }
    } else {
        if (position >= count) {
            position = count - 1;
            speed = 0.0;
        }
        if (position < 0) {
            position = 0.0;
            speed = 0.0;
        }
    }
}

int Animation::frame() const {
    return first + whole_pixels(position);
}

void Sprite::set_depth(int depth) {
    depth_ = depth;
    if (engine_ != nullptr) {
        engine_->reinsert(*this);
    }
}

void Sprite::draw(BackSurface& target) const {
    if (!visible || picture == nullptr) {
        return;
    }
    picture->draw(target, animation.frame(), whole_pixels(x), whole_pixels(y));
}

} // namespace tessarin::platform
