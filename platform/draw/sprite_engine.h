#pragma once

#include "platform/draw/back_surface.h"
#include "platform/draw/sprite.h"

#include <concepts>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace tessarin::platform {

// Owns sprites, moves them in creation order and draws them from the lowest depth up.
// A sprite enters the depth order before all sprites of equal depth (it starts at depth 0),
// and changing its depth re-inserts it the same way.
class SpriteEngine {
public:
    SpriteEngine() = default;
    SpriteEngine(const SpriteEngine&) = delete;
    SpriteEngine& operator=(const SpriteEngine&) = delete;

    // Creates a sprite of type T (a Sprite with a default constructor) owned by the engine.
    // The reference stays valid as long as the engine lives.
    template <std::derived_from<Sprite> T>
    T& create() {
        auto sprite = std::make_unique<T>();
        T& result = *sprite;
        result.engine_ = this;
        sprites_.push_back(std::move(sprite));
        insert_by_depth(result);
        return result;
    }

    // Moves every sprite by `move_count` steps, in creation order.
    void move(int move_count);
    // Draws every visible sprite, lowest depth first.
    void draw(BackSurface& target) const;

    std::size_t size() const { return sprites_.size(); }
    // The sprites in drawing order.
    const std::vector<Sprite*>& draw_order() const { return by_depth_; }

private:
    friend class Sprite;
    void insert_by_depth(Sprite& sprite);
    void reinsert(Sprite& sprite);

    std::vector<std::unique_ptr<Sprite>> sprites_; // creation order
    std::vector<Sprite*> by_depth_;                // drawing order
};

} // namespace tessarin::platform
