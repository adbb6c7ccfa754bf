#include "platform/draw/sprite_engine.h"

#include <algorithm>

namespace tessarin::platform {

void SpriteEngine::move(int move_count) {
    for (const auto& sprite : sprites_) {
        sprite->move(move_count);
    }
}

void SpriteEngine::draw(BackSurface& target) const {
    for (const Sprite* sprite : by_depth_) {
        sprite->draw(target);
    }
}

void SpriteEngine::insert_by_depth(Sprite& sprite) {
    // Before the first sprite of equal or greater depth.
    const auto place = std::find_if(by_depth_.begin(), by_depth_.end(),
                                    [&](const Sprite* s) { return s->depth() >= sprite.depth(); });
    by_depth_.insert(place, &sprite);
}

void SpriteEngine::reinsert(Sprite& sprite) {
    by_depth_.erase(std::remove(by_depth_.begin(), by_depth_.end(), &sprite), by_depth_.end());
    insert_by_depth(sprite);
}

} // namespace tessarin::platform
