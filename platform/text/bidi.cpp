#include "platform/text/bidi.h"

namespace tessarin::platform::bidi {

namespace {

struct Range {
    char32_t first;
    char32_t last;
    const char* script;
};

// Blocks of scripts written right to left.
constexpr Range right_to_left_blocks[] = {
    {0x0590, 0x05FF, "Hebr"}, {0x0600, 0x06FF, "Arab"},   {0x0700, 0x074F, "Syrc"},
    {0x0750, 0x077F, "Arab"}, {0x0780, 0x07BF, "Thaa"},   {0x07C0, 0x07FF, "Nkoo"},
    {0x0800, 0x083F, "Samr"}, {0x0840, 0x085F, "Mand"},   {0x0860, 0x086F, "Syrc"},
    {0x0870, 0x08FF, "Arab"}, {0xFB1D, 0xFB4F, "Hebr"},   {0xFB50, 0xFDFF, "Arab"},
    {0xFE70, 0xFEFF, "Arab"}, {0x10800, 0x10FFF, "Zzzz"}, {0x1E800, 0x1EFFF, "Zzzz"},
};

constexpr char32_t right_to_left_mark = 0x200F;
constexpr char32_t left_to_right_mark = 0x200E;
constexpr char32_t byte_order_mark = 0xFEFF; // inside an Arabic block, but no letter

const Range* block_of(char32_t c) {
    for (const Range& range : right_to_left_blocks) {
        if (c >= range.first && c <= range.last) {
            return &range;
        }
    }
    return nullptr;
}

} // namespace

Direction direction_of(char32_t c) {
    if (c == right_to_left_mark) {
        return Direction::right_to_left;
    }
    if (c == left_to_right_mark) {
        return Direction::left_to_right;
    }
    if (c == byte_order_mark) {
        return Direction::neutral;
    }
    if (block_of(c) != nullptr) {
        return Direction::right_to_left;
    }
    const bool ascii_neutral =
        c < 0x80 && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z');
    const bool latin1_neutral = c >= 0xA0 && c <= 0xBF;
    const bool punctuation = (c >= 0x2000 && c <= 0x206F) || c == 0x3000;
    return ascii_neutral || latin1_neutral || punctuation ? Direction::neutral
                                                          : Direction::left_to_right;
}

const char* script_of(char32_t c) {
    const Range* block = block_of(c);
    return block != nullptr ? block->script : "Zzzz";
}

std::vector<bool> right_to_left_levels(const std::vector<Direction>& directions) {
    std::vector<bool> levels(directions.size(), false);
    std::size_t last_strong_rtl = directions.size(); // none yet
    for (std::size_t i = 0; i < directions.size(); ++i) {
        switch (directions[i]) {
        case Direction::right_to_left:
            if (last_strong_rtl < i) {
                for (std::size_t k = last_strong_rtl + 1; k < i; ++k) {
                    levels[k] = true; // neutrals between two right-to-left letters
                }
            }
            levels[i] = true;
            last_strong_rtl = i;
            break;
        case Direction::left_to_right:
            last_strong_rtl = directions.size();
            break;
        case Direction::neutral:
            break;
        }
    }
    return levels;
}

} // namespace tessarin::platform::bidi
