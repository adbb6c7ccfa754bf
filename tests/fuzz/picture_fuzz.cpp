// Loads the picture set and the start menu's title picture from altered copies of the
// generated files: whatever the bytes, loading ends in a PictureSetError (or
// TitlePictureError) or in pictures that draw, never in a crash, a hang or a sanitizer report.
// Any other exception escapes and counts as a finding.
//
// The input is a file name, a line break, and the file's new contents:
//   pictures.txt\n...   the table, beside the generated BMP files of up to 64 KiB
//   title.bmp\n...      the title picture, through the start menu's loader
//   stone_p1.bmp\n...   one picture of the table, alone with its own table line
// Other names are ignored. tests/fuzz/picture_seeds.sh writes a seed corpus from the
// generated set. The set is read from TESSARIN_PICTURE_DIR (the environment overrides it).

#include "menu/title_picture.h"
#include "platform/draw/back_surface.h"
#include "platform/draw/picture_set.h"

#include <SDL.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using namespace tessarin;

constexpr std::uintmax_t kLargestCopied = 64 * 1024;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "picture fuzz set-up: %s\n", what.c_str());
    std::abort();
}

void write_file(const fs::path& path, std::string_view contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) {
        fail("cannot write " + path.string());
    }
}

// A private copy of the generated set in a fresh temporary directory.
struct Workspace {
    Workspace() {
        const char* from_env = std::getenv("TESSARIN_PICTURE_DIR");
        const fs::path source =
            from_env != nullptr ? fs::path(from_env) : fs::path(TESSARIN_PICTURE_DIR);
        std::ifstream table(source / "pictures.txt");
        if (!table) {
            fail("no picture table in " + source.string());
        }
        char pattern[] = "/tmp/tessarin-picture-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            fail("cannot create a temporary directory");
        }
        root = pattern;
        table_dir = root / "table";
        single_dir = root / "single";
        fs::create_directories(table_dir);
        fs::create_directories(single_dir);
        for (std::string line; std::getline(table, line);) {
            std::istringstream fields(line.substr(0, line.find('#')));
            std::string name, file;
            if (!(fields >> name >> file)) {
                continue;
            }
            lines[file] = line;
            if (fs::file_size(source / file) <= kLargestCopied) {
                fs::copy_file(source / file, table_dir / file);
            }
        }
    }
    ~Workspace() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
    fs::path table_dir;
    fs::path single_dir;
    std::map<std::string, std::string> lines; // file name -> its table line
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

// Draws every frame (at most a few dozen) of every item, and looks each one up.
void use(const platform::PictureSet& set) {
    platform::BackSurface target;
    for (const platform::PictureItem& item : set.items()) {
        (void)set.find(item.name());
        const int frames = std::min(item.frame_count(), 64);
        for (int k = 0; k < frames; ++k) {
            item.draw(target, k, (k * 37) % 900 - 50, (k * 53) % 700 - 50);
        }
    }
}

void load_set(const fs::path& directory) {
    try {
        use(platform::PictureSet(directory));
    } catch (const platform::PictureSetError&) {
    }
}

void load_title(const fs::path& file) {
    try {
        const auto picture = menu::load_title_picture(file);
        const SDL_Color key = menu::transparent_colour_of(*picture);
        const platform::SurfaceHandle window(
            SDL_CreateRGBSurfaceWithFormat(0, 638, 476, 32, SDL_PIXELFORMAT_RGB888));
        if (!window) {
            fail("cannot create the window surface");
        }
        menu::draw_without_key(*picture, *window, key);
    } catch (const menu::TitlePictureError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Workspace& w = workspace();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    if (newline == std::string_view::npos) {
        return 0;
    }
    const std::string name(input.substr(0, newline));
    const std::string_view contents = input.substr(newline + 1);
    if (name == "pictures.txt") {
        write_file(w.table_dir / name, contents);
        load_set(w.table_dir);
    } else if (name == "title.bmp") {
        write_file(w.single_dir / name, contents);
        load_title(w.single_dir / name);
    } else if (const auto line = w.lines.find(name); line != w.lines.end()) {
        write_file(w.single_dir / "pictures.txt", line->second + "\n");
        write_file(w.single_dir / name, contents);
        load_set(w.single_dir);
        fs::remove(w.single_dir / name);
    }
    return 0;
}
