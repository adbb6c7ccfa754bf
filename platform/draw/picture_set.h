#pragma once

#include "platform/draw/back_surface.h"
#include "platform/draw/colour.h"
#include "platform/draw/picture.h"

#include <SDL.h>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessarin::platform {

// A lookup of a name the set does not hold; what() is "Image '<name>' not found".
class ImageNotFound : public std::runtime_error {
public:
    explicit ImageNotFound(std::string_view name);
};

// The picture table or one of its pictures is missing, unreadable or malformed.
class PictureSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One named picture, cut into equal frames, drawn keyed or opaque.
class PictureItem {
public:
    PictureItem(std::string name, Picture picture, int pattern_width, int pattern_height,
                bool transparent, Rgb transparent_color);

    const std::string& name() const { return name_; }
    const Picture& picture() const { return picture_; }

    // The frame size as stored; 0 stands for the picture's own width or height.
    int pattern_width() const { return pattern_width_; }
    int pattern_height() const { return pattern_height_; }
    bool transparent() const { return transparent_; }
    Rgb transparent_color() const { return transparent_color_; }

    int frame_width() const;
    int frame_height() const;
    // (W div w) * (H div h) frames, numbered row by row from the top.
    int frame_count() const;
    // Frame k's rectangle within the picture; throws std::out_of_range for a frame not held.
    SDL_Rect frame_rect(int k) const;

    // Draws frame k with its top-left corner at (x, y): keyed if the item is transparent,
    // opaque otherwise.
    void draw(BackSurface& target, int k, int x, int y) const;

private:
    std::string name_;
    Picture picture_;
    int pattern_width_;
    int pattern_height_;
    bool transparent_;
    Rgb transparent_color_;
};

// The named pictures of one directory: a table "pictures.txt" and the BMP files it names.
// Table lines: `name file pattern_width pattern_height transparent key`, fields separated by
// blanks, '#' starts a comment; transparent is 0 or 1, key a colour value 0x00BBGGRR written
// in decimal. Names are compared without regard to letter case.
class PictureSet {
public:
    static constexpr const char* table_file_name = "pictures.txt";

    // Loads and converts every picture. Throws PictureSetError naming the file at fault.
    explicit PictureSet(const std::filesystem::path& directory);
    // Whether the directory has a set's table and every file it names (a set that comes apart
    // from the program may still be on its way).
    static bool present(const std::filesystem::path& directory);

    // Throws ImageNotFound when no item has this name.
    const PictureItem& find(std::string_view name) const;

    std::size_t size() const { return items_.size(); }
    // The items in table order.
    const std::vector<PictureItem>& items() const { return items_; }

private:
    std::vector<PictureItem> items_;
    std::unordered_map<std::string, std::size_t> index_; // lower-case name -> item
};

} // namespace tessarin::platform
