#include "platform/text/font_coverage_windows.h"

#include <algorithm>
#include <cstdio>
#include <ft2build.h>
#include <map>
#include <mutex>
#include FT_FREETYPE_H

namespace tessarin::platform {

namespace fs = std::filesystem;

bool FaceCoverage::has(char32_t character) const {
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), character,
        [](char32_t c, const std::pair<char32_t, char32_t>& range) { return c < range.first; });
    return after != ranges.begin() && character <= std::prev(after)->second;
}

namespace {

// FreeType reads the file through the C library's wide open, since its own opens a path in the
// system's ANSI code page (a user's font folder may hold any character).
class FileStream {
public:
    explicit FileStream(const fs::path& file) {
        std::error_code ec;
        const auto size = fs::file_size(file, ec);
        if (ec || size == 0) {
            return;
        }
        std::FILE* handle = _wfopen(file.c_str(), L"rb");
        if (handle == nullptr) {
            return;
        }
        stream_.descriptor.pointer = handle;
        stream_.size = static_cast<unsigned long>(size);
        stream_.read = &FileStream::read;
        stream_.close = &FileStream::close;
    }
    ~FileStream() { close(&stream_); }
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool open() const { return stream_.descriptor.pointer != nullptr; }
    FT_Stream get() { return &stream_; }

private:
    // A count of 0 asks for a seek only, which answers 0 when it worked.
    static unsigned long read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                              unsigned long count) {
        auto* handle = static_cast<std::FILE*>(stream->descriptor.pointer);
        if (handle == nullptr || std::fseek(handle, static_cast<long>(offset), SEEK_SET) != 0) {
            return count == 0 ? 1 : 0;
        }
        return count == 0 ? 0 : static_cast<unsigned long>(std::fread(buffer, 1, count, handle));
    }
    // FreeType closes the stream with the face; the destructor closes it when no face opened.
    static void close(FT_Stream stream) {
        if (auto* handle = static_cast<std::FILE*>(stream->descriptor.pointer)) {
            std::fclose(handle);
            stream->descriptor.pointer = nullptr;
        }
    }

    FT_StreamRec stream_{};
};

// One face of the file, or null. The face owns the stream until FT_Done_Face.
FT_Face open_face(FT_Library library, FileStream& stream, int index) {
    if (!stream.open()) {
        return nullptr;
    }
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream.get();
    FT_Face face = nullptr;
    return FT_Open_Face(library, &args, index, &face) == 0 ? face : nullptr;
}

std::vector<std::pair<char32_t, char32_t>> ranges_of(FT_Face face) {
    std::vector<std::pair<char32_t, char32_t>> ranges;
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0;
         code = FT_Get_Next_Char(face, code, &glyph)) {
        const auto character = static_cast<char32_t>(code);
        if (!ranges.empty() && ranges.back().second + 1 == character) {
            ranges.back().second = character;
        } else {
            ranges.emplace_back(character, character);
        }
    }
    return ranges;
}

std::vector<FaceCoverage> read_faces(FT_Library library, const fs::path& file) {
    std::vector<FaceCoverage> faces;
    int count = 1;
    for (int index = 0; index < count; ++index) {
        FileStream stream(file);
        FT_Face face = open_face(library, stream, index);
        if (face == nullptr) {
            break;
        }
        count = static_cast<int>(face->num_faces);
        // Faces of fixed bitmap sizes only (colour emoji, say) and faces without a Unicode map
        // (symbol fonts) cannot stand in for a character.
        if (FT_IS_SCALABLE(face) && face->charmap != nullptr &&
            face->charmap->encoding == FT_ENCODING_UNICODE) {
            FaceCoverage coverage;
            coverage.index = index;
            coverage.family = face->family_name != nullptr ? face->family_name : "";
            coverage.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
            coverage.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
            coverage.ranges = ranges_of(face);
            if (!coverage.ranges.empty()) {
                faces.push_back(std::move(coverage));
            }
        }
        FT_Done_Face(face);
    }
    return faces;
}

} // namespace

const std::vector<FaceCoverage>& faces_in_file(const fs::path& file) {
    static std::mutex guard;
    static FT_Library library = nullptr;
    static bool started = false;
    static std::map<fs::path, std::vector<FaceCoverage>> known;
    const std::lock_guard lock(guard);
    if (const auto found = known.find(file); found != known.end()) {
        return found->second;
    }
    if (!started) {
        started = true;
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
        }
    }
    std::vector<FaceCoverage> faces;
    if (library != nullptr) {
        faces = read_faces(library, file);
    }
    return known.emplace(file, std::move(faces)).first->second;
}

} // namespace tessarin::platform
