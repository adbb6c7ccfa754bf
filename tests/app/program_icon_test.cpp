// The Windows program carries its icon: one icon group, the first, which Explorer shows,
// holding PNGs of 16, 24, 32, 48, 64, 128 and 256 pixels.

#include "tests/app/windows_program.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <shellapi.h>
#include <string>

namespace {

using tessarin::app::testing::program_path;

std::uint32_t le16(const std::uint8_t* b) {
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8);
}

std::uint32_t be32(const std::uint8_t* b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

// A resource's bytes in a module loaded as data; empty when it is missing.
std::string resource(HMODULE module, WORD id, LPCWSTR type) {
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) {
        return {};
    }
    const HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes != nullptr ? std::string(bytes, SizeofResource(module, found)) : std::string();
}

TEST(ProgramIcon, ExplorerFindsTheIconInEverySize) {
    const std::wstring program = program_path();
    EXPECT_EQ(ExtractIconExW(program.c_str(), -1, nullptr, nullptr, 0), 1u)
        << "icons in the program";

    const HMODULE module = LoadLibraryExW(
        program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    // The group: a header (reserved, type 1, count) and 14 bytes an entry, each naming the
    // RT_ICON resource that holds the picture.
    const std::string group = resource(module, 1, MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    const auto* g = reinterpret_cast<const std::uint8_t*>(group.data());
    EXPECT_EQ(le16(g + 2), 1u);
    ASSERT_EQ(le16(g + 4), 7u);
    ASSERT_EQ(group.size(), 6u + 7u * 14u);
    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        SCOPED_TRACE(sizes[i]);
        const std::uint8_t* entry = g + 6 + 14 * i;
        EXPECT_EQ(entry[0] == 0 ? 256 : entry[0], sizes[i]);
        EXPECT_EQ(le16(entry + 6), 32u) << "bits a pixel";
        const std::string picture =
            resource(module, static_cast<WORD>(le16(entry + 12)), MAKEINTRESOURCEW(3)); // RT_ICON
        ASSERT_EQ(picture.size(), le16(entry + 8) | (le16(entry + 10) << 16));
        ASSERT_GT(picture.size(), 24u);
        EXPECT_EQ(std::memcmp(picture.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        const auto* png = reinterpret_cast<const std::uint8_t*>(picture.data());
        EXPECT_EQ(be32(png + 16), static_cast<std::uint32_t>(sizes[i])) << "width";
        EXPECT_EQ(be32(png + 20), static_cast<std::uint32_t>(sizes[i])) << "height";
    }
    FreeLibrary(module);
}

} // namespace
