#include "platform/text/font_face_list_web.h"
#include "platform/text/font_fallback_web.h"
#include "platform/text/font_locator_web.h"
#include "tests/support/scratch.h"

#include <emscripten.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace tessarin::platform {
namespace {

std::vector<ListedFace> parsed(const std::string& text) {
    return parse_face_list(text);
}

TEST(WebFaceList, ReadsFacesWithTheirCharactersAndLeavesOutLinesItCannotRead) {
    const std::vector<ListedFace> faces = parsed("# a comment\n"
                                                 "Sans.ttf 0 0 20-7e a0 621-63A 1f600-1f64f\n"
                                                 "\n"
                                                 "Hei.ttc 1 1 4e00-9fff\n"
                                                 "../Evil.ttf 0 0 20-7e\n"
                                                 "Folder/Evil.ttf 0 0 20-7e\n"
                                                 "Reversed.ttf 0 0 7e-20\n"
                                                 "Unsorted.ttf 0 0 a0 20-7e\n"
                                                 "Beyond.ttf 0 0 110000\n"
                                                 "Words.ttf 0 0 20-7e latin\n"
                                                 "Short.ttf 0\n"
                                                 "Empty.ttf 0 0\n");
    ASSERT_EQ(faces.size(), 3U);
    EXPECT_EQ(faces[0].file, "Sans.ttf");
    EXPECT_FALSE(faces[0].bold);
    EXPECT_EQ(faces[1].file, "Hei.ttc");
    EXPECT_EQ(faces[1].index, 1);
    EXPECT_TRUE(faces[1].bold);
    EXPECT_EQ(faces[2].file, "Empty.ttf");

    struct Case {
        char32_t character;
        bool has;
    };
    for (const Case c : {Case{0x1F, false}, Case{0x20, true}, Case{0x7E, true}, Case{0x7F, false},
                         Case{0xA0, true}, Case{0xA1, false}, Case{0x0621, true},
                         Case{0x063A, true}, Case{0x1F642, true}, Case{0x1F650, false}}) {
        EXPECT_EQ(faces[0].has(c.character), c.has) << std::hex << c.character;
    }
    EXPECT_FALSE(faces[2].has(0x20));
}

TEST(WebFaceList, FacesOfTheWantedWeightComeFirstThenTheListsOrder) {
    const std::vector<ListedFace> faces = parsed("Sans.ttf 0 0 20-7e 621-64a\n"
                                                 "Sans-Bold.ttf 0 1 20-7e 621-64a\n"
                                                 "Hei.ttc 0 0 20-7e 4e00-9fff\n"
                                                 "Other-Bold.ttf 0 1 20-7e\n");
    auto files = [&](char32_t character, bool bold, std::size_t most) {
        std::vector<std::string> names;
        for (const ListedFace* face : faces_with(faces, character, bold, most)) {
            names.push_back(face->file);
        }
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(files(0x0645, false, 3), (Names{"Sans.ttf", "Sans-Bold.ttf"}));
    EXPECT_EQ(files(0x0645, true, 3), (Names{"Sans-Bold.ttf", "Sans.ttf"}));
    EXPECT_EQ(files(0x6771, true, 3), (Names{"Hei.ttc"}));
    EXPECT_EQ(files('A', true, 3), (Names{"Sans-Bold.ttf", "Other-Bold.ttf", "Sans.ttf"}));
    EXPECT_EQ(files('A', false, 2), (Names{"Sans.ttf", "Hei.ttc"}));
    EXPECT_EQ(files(0x0378, false, 3), Names{});
}

// The tests' data folder holds the faces the site brings, as if fetched, and their list.
TEST(WebFontFallback, OffersTheSitesFacesThatHaveTheCharacter) {
    const std::filesystem::path fonts = program_data_folder() / "fonts";
    const std::unique_ptr<FontFallback> regular = make_font_fallback("Arial", false);
    const std::unique_ptr<FontFallback> bold = make_font_fallback("Arial", true);

    const std::vector<FallbackFace> arabic = bold->faces_for(0x0645);
    ASSERT_EQ(arabic.size(), 2U);
    EXPECT_EQ(arabic[0].path, fonts / "DejaVuSans-Bold.ttf");
    EXPECT_TRUE(arabic[0].bold);
    EXPECT_EQ(arabic[1].path, fonts / "DejaVuSans.ttf");
    EXPECT_FALSE(arabic[1].bold);

    // The large faces come in slices.
    auto slice_of = [](const FallbackFace& face, const std::string& font) {
        return face.path.parent_path() == program_data_folder() / "fonts" &&
               face.path.filename().string().rfind(font + "-", 0) == 0 && face.index == 0;
    };
    const std::vector<FallbackFace> kanji = regular->faces_for(0x6771);
    ASSERT_FALSE(kanji.empty());
    EXPECT_TRUE(slice_of(kanji[0], "wqy-microhei")) << kanji[0].path;
    const std::vector<FallbackFace> other_kanji = regular->faces_for(0x9F8D);
    ASSERT_FALSE(other_kanji.empty());
    EXPECT_TRUE(slice_of(other_kanji[0], "wqy-microhei")) << other_kanji[0].path;
    EXPECT_NE(kanji[0].path, other_kanji[0].path);
    // DejaVu Sans has some emoji; the emoji face has the others.
    const std::vector<FallbackFace> grin = regular->faces_for(0x1F600);
    ASSERT_FALSE(grin.empty());
    EXPECT_EQ(grin[0].path, fonts / "DejaVuSans.ttf");
    const std::vector<FallbackFace> smile = regular->faces_for(0x1F642);
    ASSERT_FALSE(smile.empty());
    EXPECT_TRUE(slice_of(smile[0], "Symbola_hint")) << smile[0].path;
    EXPECT_TRUE(regular->faces_for(0x0378).empty());
}

std::string bytes_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The browser's synchronous request, as node has none: it answers the address ".../fonts/<name>"
// with the file <name> of the folder, as text of the charset x-user-defined the way a browser
// gives it (bytes from 0x80 up become U+F780 up), or with 404. It takes only synchronous
// requests in that charset and keeps the addresses asked for.
// clang-format off
EM_JS(void, start_fake_site, (const char* served_folder), {
    var fs = require("fs");
    var folder = UTF8ToString(served_folder);
    globalThis.siteRequests = [];
    globalThis.XMLHttpRequest = function() {
        this.open = function(method, address, asynchronous) {
            this.address = method === "GET" && asynchronous === false ? address : "";
        };
        this.overrideMimeType = function(type) { this.type = type; };
        this.send = function() {
            siteRequests.push(this.address);
            var at = this.address.lastIndexOf("/fonts/");
            var name = at < 0 ? "" : this.address.substring(at + 7);
            var file = folder + "/" + name;
            if (this.type !== "text/plain; charset=x-user-defined" || name === "" ||
                !fs.existsSync(file)) {
                this.status = 404;
                this.responseText = "";
                return;
            }
            var bytes = fs.readFileSync(file);
            var text = "";
            for (var i = 0; i < bytes.length; i += 8192) {
                var part = Array.from(bytes.subarray(i, i + 8192), function(b) {
                    return b < 0x80 ? b : b + 0xF700;
                });
                text += String.fromCharCode.apply(null, part);
            }
            this.status = 200;
            this.responseText = text;
        };
    };
});
EM_JS(void, stop_fake_site, (), {
    delete globalThis.XMLHttpRequest;
});
EM_JS(int, fake_site_requests, (), {
    return siteRequests.length;
});
EM_JS(int, fake_site_requests_for, (const char* address_end), {
    var end = UTF8ToString(address_end);
    return siteRequests.filter(function(address) { return address.endsWith(end); }).length;
});
// clang-format on

class FakeSite {
public:
    explicit FakeSite(const std::filesystem::path& folder) { start_fake_site(folder.c_str()); }
    ~FakeSite() { stop_fake_site(); }
    FakeSite(const FakeSite&) = delete;
    FakeSite& operator=(const FakeSite&) = delete;

    int requests() const { return fake_site_requests(); }
    // How many requests asked for an address that ends in `end`.
    int requests_for(const std::string& end) const { return fake_site_requests_for(end.c_str()); }
};

struct WebFontFetch : ::testing::Test {
    testing::TempDir site;
    testing::TempDir data;
    const std::filesystem::path font = program_data_folder() / "fonts" / "DejaVuSans.ttf";

    std::unique_ptr<FontFallback> fallback(const std::string& list) {
        return make_site_font_fallback(
            std::make_shared<const std::vector<ListedFace>>(parsed(list)), data.path(), false);
    }
};

TEST_F(WebFontFetch, FetchesOnlyTheFirstFaceThatHasTheCharacterOnceByteForByte) {
    std::filesystem::copy_file(font, site.path() / "first-a.ttf");
    std::filesystem::copy_file(font, site.path() / "second-a.ttf");
    const FakeSite served(site.path());
    const auto faces = fallback("first-a.ttf 0 0 41-5a\nsecond-a.ttf 0 0 41-5a\n");

    const std::vector<FallbackFace> found = faces->faces_for('A');
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].path, data.path() / "first-a.ttf");
    EXPECT_EQ(bytes_of(found[0].path), bytes_of(font));
    EXPECT_EQ(served.requests(), 1);
    EXPECT_EQ(served.requests_for("/fonts/first-a.ttf"), 1);

    EXPECT_EQ(faces->faces_for('B').size(), 1U);
    EXPECT_EQ(served.requests(), 1);
    EXPECT_TRUE(faces->faces_for('a').empty());
}

TEST_F(WebFontFetch, AFaceTheSiteLacksIsAskedForOnceAndTheNextOneStandsIn) {
    std::filesystem::copy_file(font, site.path() / "second-b.ttf");
    const FakeSite served(site.path());
    const auto faces = fallback("first-b.ttf 0 0 41-5a\nsecond-b.ttf 0 0 41-5a\n");

    for (const char32_t character : {U'A', U'B'}) {
        const std::vector<FallbackFace> found = faces->faces_for(character);
        ASSERT_EQ(found.size(), 1U);
        EXPECT_EQ(found[0].path, data.path() / "second-b.ttf");
    }
    EXPECT_EQ(served.requests(), 2);
    EXPECT_EQ(served.requests_for("/fonts/first-b.ttf"), 1);
    EXPECT_EQ(served.requests_for("/fonts/second-b.ttf"), 1);
    EXPECT_FALSE(std::filesystem::exists(data.path() / "first-b.ttf"));
}

} // namespace
} // namespace tessarin::platform
