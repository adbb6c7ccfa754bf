// Writes every picture of the game into one directory: the picture set's 47 items (the stones
// twice: the original set and the clear one) with their table pictures.txt, the start menu's title
// picture and the application icon; optionally a contact sheet of all of them for people to look
// at, the icon file the Windows program carries (16 to 256 pixels; 16 and 32 are the set's PNGs
// byte for byte), and the icon in every size desktops and the browser ask for, as PNGs and SVG.
//
//   tessarin_picture_generator <directory> [--contact-sheet <file.png>]
//                              [--windows-icon <file.ico>] [--icons <directory>]

#include "assets/generator/bmp_writer.h"
#include "assets/generator/contact_sheet.h"
#include "assets/generator/font.h"
#include "assets/generator/ico_writer.h"
#include "assets/generator/pictures.h"
#include "assets/generator/png_writer.h"
#include "assets/picture_table.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tessarin::assets;
namespace fs = std::filesystem;

// The keys pack red in the lowest byte, as colour_value does: 181 + 255 * 256 + 189 * 65536 =
// 12451765. A stone redrawn with another top-left colour needs its key changed here too.
constexpr std::uint32_t green_stone_key = 12451765; // (181, 255, 189), the top-left pixel
constexpr std::uint32_t red_stone_key = 11908607;   // (255, 181, 181), the top-left pixel
constexpr std::uint32_t lime = 65280;               // (0, 255, 0)
constexpr std::uint32_t window_key = 1113856;       // (0, 255, 16)

// Every size here must be one that draw_icon accepts, or it throws and the run ends with 1. The
// list stops at 256 because encode_ico refuses larger pictures.
constexpr int windows_icon_sizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int icon_sizes[] = {16, 24, 32, 48, 64, 128, 192, 256, 512};

// encode_bmp16 throws unless every channel is a widened 5-bit level. Grey 148 (level 18) and 156
// (level 19) pass but 149 does not, so a picture with levels in between has to be bmp24.
enum class Format { bmp16, bmp24 };

// The table line, the file format and the pixels of one item travel together, so that the table
// and the files written from the same list cannot disagree about names.
struct Item {
    PictureEntry entry;
    Format format;
    NamedPicture picture;
};

// The sign becomes a letter and the number its absolute value: 11 gives stone_p11.bmp, -3 gives
// stone_m3.bmp.
std::string stone_file(int value) {
    return std::string("stone_") + (value < 0 ? "m" : "p") + std::to_string(std::abs(value)) +
           ".bmp";
}

// The order is fixed, since the table lists items in it and the contact sheet picks its rows by
// index: 0 to 10 are the stones 1 to 11, 11 to 21 the stones -1 to -11, 22 zeiger, 23 leer, 24
// metall, 25 to 35 the clear stones 1 to 11, 36 to 46 the clear -1 to -11.
std::vector<Item> picture_set(const Font& font) {
    std::vector<Item> items;
    for (int sign : {1, -1}) {
        for (int n = 1; n <= 11; ++n) {
            const int value = sign * n;
            const std::string name = std::to_string(value);
            items.push_back({{name, stone_file(value), 60, 60, false,
                              value > 0 ? green_stone_key : red_stone_key},
                             Format::bmp16,
                             {name, draw_stone(font, value)}});
        }
    }
    items.push_back(
        {{"zeiger", "zeiger.bmp", 60, 60, true, lime}, Format::bmp16, {"zeiger", draw_pointer()}});
    items.push_back(
        {{"leer", "leer.bmp", 0, 0, true, window_key}, Format::bmp24, {"leer", draw_empty_cell()}});
    items.push_back({{"metall", "metall.bmp", 800, 600, true, window_key},
                     Format::bmp24,
                     {"metall", draw_metal()}});
    // The clear set, after every item of the original set, which keep their places.
    for (int sign : {1, -1}) {
        for (int n = 1; n <= 11; ++n) {
            const int value = sign * n;
            const std::string name = "clear" + std::to_string(value);
            // substr(6) drops "stone_", so -3 becomes clear_m3.bmp while the item's name is
            // clear-3.
            items.push_back({{name, "clear_" + stone_file(value).substr(6), 60, 60, false,
                              value > 0 ? green_stone_key : red_stone_key},
                             Format::bmp16,
                             {name, draw_clear_stone(font, value)}});
        }
    }
    return items;
}

void write_table(const fs::path& path, const std::vector<Item>& items) {
    // Binary mode keeps the line ends a bare \n on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "# Tessarin picture set, one item a line in the set's order.\n"
        << "# name file pattern_width pattern_height transparent key\n"
        << "# (a pattern size of 0 is the picture's own size; key is 0x00BBGGRR in decimal)\n";
    for (const Item& item : items) {
        out << format_picture_entry(item.entry) << '\n';
    }
    // A stream's failure state sticks, so this one test also catches a file that could not be
    // opened.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// An empty directory means none was given, which parse refuses; an optional left unset means that
// output is skipped.
struct Arguments {
    fs::path directory;
    std::optional<fs::path> contact_sheet;
    std::optional<fs::path> windows_icon;
    std::optional<fs::path> icons;
};

// Options and the directory may come in any order, and an option given twice keeps its last value.
std::optional<Arguments> parse(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--contact-sheet" && i + 1 < args.size()) {
            parsed.contact_sheet = args[++i];
        } else if (args[i] == "--windows-icon" && i + 1 < args.size()) {
            parsed.windows_icon = args[++i];
        } else if (args[i] == "--icons" && i + 1 < args.size()) {
            parsed.icons = args[++i];
        } else if (parsed.directory.empty() && !args[i].starts_with("--")) {
            parsed.directory = args[i];
        } else {
            // Reached by an unknown option, an option as the last word with no value after it, or
            // a second directory.
            return std::nullopt;
        }
    }
    if (parsed.directory.empty()) {
        return std::nullopt;
    }
    return parsed;
}

// A bare file name has no parent path and needs no directory made.
void create_parent(const fs::path& file) {
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path());
    }
}

// The font is loaded before anything is created, so a missing font leaves the disk untouched. A
// later failure leaves the files already written in place.
void generate(const Arguments& args) {
    const Font font = Font::bold_sans();
    fs::create_directories(args.directory);

    const std::vector<Item> items = picture_set(font);
    for (const Item& item : items) {
        const Image& image = item.picture.image;
        write_bytes(args.directory / item.entry.file,
                    item.format == Format::bmp16 ? encode_bmp16(image) : encode_bmp24(image));
    }
    write_table(args.directory / std::string(picture_table_file), items);

    const NamedPicture title{"title", draw_title(font)};
    write_bytes(args.directory / "title.bmp", encode_bmp32(title.image));
    // The icons and the title are named locals because the contact sheet holds pointers to them
    // until it is drawn.
    const NamedPicture icon16{"icon 16", draw_icon(16)};
    const NamedPicture icon32{"icon 32", draw_icon(32)};
    write_bytes(args.directory / "icon16.bmp", encode_bmp32_alpha(icon16.image));
    write_bytes(args.directory / "icon32.bmp", encode_bmp32_alpha(icon32.image));
    // Encoded once and used both for the set's files and for the icon file, which keeps the two
    // byte for byte equal.
    const std::vector<std::uint8_t> png16 = encode_png(icon16.image, true);
    const std::vector<std::uint8_t> png32 = encode_png(icon32.image, true);
    write_bytes(args.directory / "tessarin-16.png", png16);
    write_bytes(args.directory / "tessarin-32.png", png32);
    if (args.windows_icon) {
        // 16 to 256 pixels (the largest an icon file holds), the set's two PNGs as they are.
        std::vector<IconImage> icons;
        for (const int size : windows_icon_sizes) {
            icons.push_back({size, size,
                             size == 16   ? png16
                             : size == 32 ? png32
                                          : encode_png(draw_icon(size), true)});
        }
        create_parent(*args.windows_icon);
        write_bytes(*args.windows_icon, encode_ico(icons));
    }
    if (args.icons) {
        // The icon for desktops (hicolor) and the browser, every size and scalable.
        fs::create_directories(*args.icons);
        for (const int size : icon_sizes) {
            write_bytes(*args.icons / ("tessarin-" + std::to_string(size) + ".png"),
                        encode_png(draw_icon(size), true));
        }
        write_bytes(*args.icons / "tessarin-maskable.png", encode_png(draw_maskable_icon(), true));
        const std::string svg = draw_icon_svg();
        write_bytes(*args.icons / "tessarin.svg",
                    std::vector<std::uint8_t>(svg.begin(), svg.end()));
    }

    if (args.contact_sheet) {
        // Rows from the top: stones 1 to 11, -1 to -11, the clear ones likewise, then zeiger with
        // leer, the two icons at four times their size, and metall with the title at their own
        // size.
        std::vector<SheetRow> rows{{2, {}}, {2, {}}, {2, {}}, {2, {}}, {2, {}}, {4, {}}, {1, {}}};
        for (std::size_t i = 0; i < items.size(); ++i) {
            // These bounds repeat the order of picture_set: 24 is metall and goes to row 6, 25 is
            // the first clear stone and goes to row 2. An item inserted there shifts every bound
            // after it.
            const std::size_t row = i < 11   ? 0
                                    : i < 22 ? 1
                                    : i < 24 ? 4
                                    : i < 25 ? 6
                                    : i < 36 ? 2
                                             : 3;
            // The pointer stays valid because items is const and outlives the drawing.
            rows[row].pictures.push_back(&items[i].picture);
        }
        rows[5].pictures = {&icon16, &icon32};
        // Added rather than assigned, since the loop has already put metall in this row.
        rows[6].pictures.push_back(&title);
        create_parent(*args.contact_sheet);
        write_bytes(*args.contact_sheet, encode_png(draw_contact_sheet(font, rows), false));
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto args = parse(argc, argv);
    if (!args) {
        std::cerr << "usage: tessarin_picture_generator <directory> [--contact-sheet <file.png>] "
                     "[--windows-icon <file.ico>] [--icons <directory>]\n";
        // The exit code tells a wrong command line (2) from a failure while generating (1).
        return 2;
    }
    try {
        generate(*args);
    } catch (const std::exception& e) {
        std::cerr << "tessarin_picture_generator: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
