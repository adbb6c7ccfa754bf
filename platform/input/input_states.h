#pragma once

#include <bitset>
#include <cstddef>

namespace tessarin::platform {

// The reader's 36 logical states in their fixed order: up, down, left, right, button 1..32.
class InputStates {
public:
    static constexpr std::size_t count = 36;
    static constexpr std::size_t up_index = 0;
    static constexpr std::size_t down_index = 1;
    static constexpr std::size_t left_index = 2;
    static constexpr std::size_t right_index = 3;
    static constexpr int button_count = 32;

    // The index of button n, 1..32.
    static constexpr std::size_t button_index(int n) { return static_cast<std::size_t>(3 + n); }

    bool up() const { return bits_[up_index]; }
    bool down() const { return bits_[down_index]; }
    bool left() const { return bits_[left_index]; }
    bool right() const { return bits_[right_index]; }
    // Button n, 1..32.
    bool button(int n) const { return bits_.test(button_index(n)); }

    bool held(std::size_t index) const { return bits_.test(index); }
    void set(std::size_t index) { bits_.set(index); }
    bool none() const { return bits_.none(); }

    InputStates& operator|=(const InputStates& other) {
        bits_ |= other.bits_;
        return *this;
    }
    friend bool operator==(const InputStates&, const InputStates&) = default;

private:
    std::bitset<count> bits_;
};

} // namespace tessarin::platform
