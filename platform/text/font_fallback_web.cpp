#include "platform/text/font_fallback_web.h"

#include "platform/system/file_text.h"
#include "platform/text/font_locator_web.h"

#include <emscripten.h>
#include <optional>
#include <set>

namespace tessarin::platform {

namespace fs = std::filesystem;

namespace {

// Fetches a file of the site (an address relative to the program's files) into the page's
// file system, synchronously: the browser's fetch() only answers later, and a name is being
// drawn now. A synchronous request cannot ask for binary data in a page, so the bytes come as
// text of a charset that keeps each byte as one character. Without a page (node) there is
// nothing to fetch from. Returns whether the file was written.
// clang-format off
EM_JS(int, tessarin_fetch_site_file, (const char* address, const char* path), {
    if (typeof XMLHttpRequest === "undefined") {
        return 0;
    }
    try {
        var name = UTF8ToString(address);
        var request = new XMLHttpRequest();
        request.open("GET", typeof locateFile === "function" ? locateFile(name) : name, false);
        request.overrideMimeType("text/plain; charset=x-user-defined");
        request.send(null);
        if (request.status !== 200) {
            return 0;
        }
        var text = request.responseText;
        var bytes = new Uint8Array(text.length);
        for (var i = 0; i < text.length; ++i) {
            bytes[i] = text.charCodeAt(i) & 0xff;
        }
        FS.writeFile(UTF8ToString(path), bytes);
        return 1;
    } catch (error) {
        return 0;
    }
});
// clang-format on

// The site's folder of fallback faces, beside the program; the list of what they hold is in
// the program's data, in the folder of the same name.
constexpr const char* kFacesFolder = "fonts";
constexpr const char* kFaceList = "faces.txt";
constexpr std::size_t kEnough = 3; // a few candidates, should one fail to open

// The face's file, fetched from the site. A file that could not be fetched is not asked for
// again.
bool fetched(const ListedFace& face, const fs::path& path) {
    static std::set<std::string> failed;
    if (failed.count(face.file) != 0) {
        return false;
    }
    const std::string address = std::string(kFacesFolder) + "/" + face.file;
    if (tessarin_fetch_site_file(address.c_str(), path.c_str()) == 0) {
        failed.insert(face.file);
        return false;
    }
    return true;
}

class SiteFallback final : public FontFallback {
public:
    SiteFallback(std::shared_ptr<const std::vector<ListedFace>> faces, fs::path folder, bool bold)
        : faces_(std::move(faces)), folder_(std::move(folder)), bold_(bold) {}

    std::vector<FallbackFace> faces_for(char32_t character) override {
        std::vector<FallbackFace> found;
        for (const ListedFace* face : faces_with(*faces_, character, bold_, kEnough)) {
            const fs::path path = folder_ / face->file;
            std::error_code ec;
            if (fs::is_regular_file(path, ec) || (found.empty() && fetched(*face, path))) {
                found.push_back({path, face->index, face->bold});
            }
        }
        return found;
    }

private:
    std::shared_ptr<const std::vector<ListedFace>> faces_;
    fs::path folder_;
    bool bold_;
};

} // namespace

std::unique_ptr<FontFallback>
make_site_font_fallback(std::shared_ptr<const std::vector<ListedFace>> faces, fs::path folder,
                        bool bold) {
    return std::make_unique<SiteFallback>(std::move(faces), std::move(folder), bold);
}

// The list is read once for the whole program.
std::unique_ptr<FontFallback> make_font_fallback(const std::string&, bool bold) {
    static const auto faces = [] {
        const std::optional<std::string> list =
            read_file_text(program_data_folder() / kFacesFolder / kFaceList);
        return std::make_shared<const std::vector<ListedFace>>(
            parse_face_list(list.value_or(std::string())));
    }();
    return make_site_font_fallback(faces, program_data_folder() / kFacesFolder, bold);
}

} // namespace tessarin::platform
