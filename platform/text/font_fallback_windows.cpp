#include "platform/text/font_fallback_windows.h"

#include "platform/system/utf8_path.h"
#include "platform/text/font_coverage_windows.h"
#include "platform/text/font_locator_windows.h"
#include "platform/text/font_names.h"

#include <algorithm>
#include <cwctype>
#include <windows.h>

namespace tessarin::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kEnough = 3; // a few candidates, should one fail to open

std::wstring_view trimmed(std::wstring_view text) {
    while (!text.empty() && std::iswspace(text.front()) != 0) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::iswspace(text.back()) != 0) {
        text.remove_suffix(1);
    }
    return text;
}

bool is_font_file(const fs::path& file) {
    std::wstring extension = file.extension().wstring();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return extension == L".ttf" || extension == L".ttc" || extension == L".otf" ||
           extension == L".otc";
}

// The font files directly in the folder, by name.
std::vector<fs::path> font_files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_regular_file(kind) && is_font_file(it->path())) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The face of the file that a link names: the one of that family, else the first.
const FaceCoverage* linked_face(const std::vector<FaceCoverage>& faces, const std::string& family) {
    const auto named = std::find_if(faces.begin(), faces.end(), [&](const FaceCoverage& face) {
        return same_family_name(face.family, family);
    });
    if (named != faces.end()) {
        return &*named;
    }
    return faces.empty() ? nullptr : &faces.front();
}

// Each lookup reads the faces' character ranges, which each file gives once for the whole
// program (font_coverage_windows.h); the folders are listed once per fallback.
class WindowsFallback final : public FontFallback {
public:
    WindowsFallback(std::vector<LinkedFace> links, std::vector<fs::path> folders, bool bold)
        : links_(std::move(links)), folders_(std::move(folders)), bold_(bold) {}

    std::vector<FallbackFace> faces_for(char32_t character) override {
        std::vector<FallbackFace> found;
        auto offer = [&](std::vector<FallbackFace>& into, const fs::path& file,
                         const FaceCoverage& face) {
            const auto same = [&](const FallbackFace& f) {
                return f.index == face.index && f.path == file;
            };
            if (face.has(character) && std::none_of(found.begin(), found.end(), same) &&
                std::none_of(into.begin(), into.end(), same)) {
                into.push_back({file, face.index, face.bold});
            }
        };
        for (const LinkedFace& link : links_) {
            if (const FaceCoverage* face = linked_face(faces_in_file(link.file), link.family)) {
                offer(found, link.file, *face);
            }
        }
        // Installed upright faces of the wanted weight first, then of the other weight, italic
        // ones last; the scan ends once there are enough of the first kind.
        std::vector<FallbackFace> other_weight;
        std::vector<FallbackFace> italic;
        for (const fs::path& file : installed_files()) {
            if (found.size() >= kEnough) {
                break;
            }
            for (const FaceCoverage& face : faces_in_file(file)) {
                offer(face.italic ? italic : face.bold == bold_ ? found : other_weight, file, face);
            }
        }
        found.insert(found.end(), other_weight.begin(), other_weight.end());
        found.insert(found.end(), italic.begin(), italic.end());
        if (found.size() > kEnough) {
            found.resize(kEnough);
        }
        return found;
    }

private:
    const std::vector<fs::path>& installed_files() {
        if (!listed_) {
            listed_ = true;
            for (const fs::path& folder : folders_) {
                const std::vector<fs::path> files = font_files_in(folder);
                files_.insert(files_.end(), files.begin(), files.end());
            }
        }
        return files_;
    }

    std::vector<LinkedFace> links_;
    std::vector<fs::path> folders_;
    bool bold_;
    bool listed_ = false;
    std::vector<fs::path> files_;
};

} // namespace

std::optional<LinkedFace> parse_font_link(std::wstring_view entry, const fs::path& system_fonts) {
    const std::size_t comma = entry.find(L',');
    const std::wstring_view file = trimmed(entry.substr(0, comma));
    if (file.empty()) {
        return std::nullopt;
    }
    LinkedFace link;
    const fs::path path{std::wstring(file)};
    link.file = path.has_root_directory() ? path : system_fonts / path;
    if (comma != std::wstring_view::npos) {
        std::wstring_view family = entry.substr(comma + 1);
        family = trimmed(family.substr(0, family.find(L',')));
        link.family = utf8_of(fs::path(std::wstring(family)));
    }
    return link;
}

std::vector<LinkedFace> font_links(const std::string& family, const fs::path& system_fonts) {
    static constexpr wchar_t kKey[] =
        L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";
    const std::wstring name = path_of_utf8(family).wstring();
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kKey, name.c_str(), RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS ||
        size == 0) {
        return {};
    }
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kKey, name.c_str(), RRF_RT_REG_MULTI_SZ, nullptr,
                     value.data(), &size) != ERROR_SUCCESS) {
        return {};
    }
    value.resize(size / sizeof(wchar_t));
    // One entry per string; an empty string ends the list.
    std::vector<LinkedFace> links;
    for (std::size_t start = 0; start < value.size();) {
        const std::size_t end = std::min(value.find(L'\0', start), value.size());
        if (end == start) {
            break;
        }
        if (auto link = parse_font_link(std::wstring_view(value).substr(start, end - start),
                                        system_fonts)) {
            links.push_back(std::move(*link));
        }
        start = end + 1;
    }
    return links;
}

std::vector<fs::path> installed_font_folders() {
    std::vector<fs::path> folders{system_fonts_folder()};
    wchar_t local[MAX_PATH + 1] = {};
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH + 1);
    if (length > 0 && length <= MAX_PATH) {
        folders.push_back(fs::path(local) / L"Microsoft" / L"Windows" / L"Fonts");
    }
    return folders;
}

std::unique_ptr<FontFallback> make_font_fallback_from(std::vector<LinkedFace> links,
                                                      std::vector<fs::path> folders, bool bold) {
    return std::make_unique<WindowsFallback>(std::move(links), std::move(folders), bold);
}

// The family's own links, then those of the faces Windows draws its own text with: many
// installs link nothing to Arial, while the interface faces link the East Asian and symbol
// faces.
std::unique_ptr<FontFallback> make_font_fallback(const std::string& family, bool bold) {
    const fs::path fonts = system_fonts_folder();
    std::vector<LinkedFace> links;
    for (const std::string& name : {family, std::string("Segoe UI"), std::string("Tahoma")}) {
        for (LinkedFace& link : font_links(name, fonts)) {
            if (std::find(links.begin(), links.end(), link) == links.end()) {
                links.push_back(std::move(link));
            }
        }
    }
    return make_font_fallback_from(std::move(links), installed_font_folders(), bold);
}

} // namespace tessarin::platform
