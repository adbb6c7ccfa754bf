#include "platform/draw/back_surface.h"
#include "platform/draw/picture_set.h"
#include "tests/platform/draw/bmp_writer.h"
#include "tests/platform/draw/synthetic_pictures.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace tessarin::platform {
namespace {

using test::SyntheticPictures;

class PictureSetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        files_ = new SyntheticPictures();
        pictures_ = new PictureSet(files_->directory());
    }
    static void TearDownTestSuite() {
        delete pictures_;
        delete files_;
    }
    static SyntheticPictures* files_;
    static PictureSet* pictures_;
};

SyntheticPictures* PictureSetTest::files_ = nullptr;
PictureSet* PictureSetTest::pictures_ = nullptr;

TEST_F(PictureSetTest, FindsEveryNameWhateverItsCase) {
    EXPECT_EQ(pictures_->size(), 25u);
    const PictureItem& zeiger = pictures_->find("zeiger");
    for (const char* other : {"ZEIGER", "Zeiger", "zEiGeR"}) {
        EXPECT_EQ(&pictures_->find(other), &zeiger) << other;
    }
    EXPECT_EQ(pictures_->find("-11").name(), "-11");
    EXPECT_EQ(&pictures_->find("LEER"), &pictures_->find("leer"));
}

TEST_F(PictureSetTest, UnknownNameFailsWithItsName) {
    for (const std::string name : {"0", "12", "", "zeiger2"}) {
        try {
            pictures_->find(name);
            ADD_FAILURE() << "found '" << name << "'";
        } catch (const ImageNotFound& e) {
            EXPECT_STREQ(e.what(), ("Image '" + name + "' not found").c_str());
        }
    }
}

TEST_F(PictureSetTest, FrameSizesAndCounts) {
    struct Case {
        const char* name;
        int width, height, count;
    };
    for (const Case c : {Case{"leer", 60, 60, 1}, Case{"zeiger", 60, 60, 4},
                         Case{"metall", 800, 600, 1}, Case{"7", 60, 60, 1}}) {
        const PictureItem& item = pictures_->find(c.name);
        EXPECT_EQ(item.frame_width(), c.width) << c.name;
        EXPECT_EQ(item.frame_height(), c.height) << c.name;
        EXPECT_EQ(item.frame_count(), c.count) << c.name;
    }
    EXPECT_EQ(pictures_->find("leer").pattern_width(), 0);
    const PictureItem& zeiger = pictures_->find("zeiger");
    EXPECT_TRUE(zeiger.transparent());
    EXPECT_EQ(zeiger.transparent_color(), (Rgb{0, 255, 0}));
    EXPECT_FALSE(pictures_->find("-3").transparent());
}

TEST_F(PictureSetTest, DrawsFramesKeyedOrOpaque) {
    BackSurface back;
    const Rgb grey{99, 99, 99};
    SDL_FillRect(&back.surface(), nullptr, SDL_MapRGB(back.surface().format, 99, 99, 99));

    // Keyed: the lime centre and all of "leer" leave the target alone.
    for (int k = 0; k < 4; ++k) {
        pictures_->find("zeiger").draw(back, k, 100 + 60 * k, 0);
        EXPECT_EQ(back.pixel(100 + 60 * k, 0), SyntheticPictures::zeiger_ring(k)) << k;
        EXPECT_EQ(back.pixel(100 + 60 * k + 59, 59), SyntheticPictures::zeiger_ring(k)) << k;
        EXPECT_EQ(back.pixel(100 + 60 * k + 4, 4), grey) << k;
        EXPECT_EQ(back.pixel(100 + 60 * k + 55, 55), grey) << k;
    }
    pictures_->find("leer").draw(back, 0, 0, 100);
    for (int y = 100; y < 160; ++y) {
        for (int x = 0; x < 60; ++x) {
            ASSERT_EQ(back.pixel(x, y), grey) << x << "," << y;
        }
    }
    // Opaque: the stone's face is drawn although it equals another item's key.
    pictures_->find("5").draw(back, 0, 0, 200);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            ASSERT_EQ(back.pixel(x, 200 + y), SyntheticPictures::stone(5, x, y)) << x << "," << y;
        }
    }
    EXPECT_THROW(pictures_->find("zeiger").draw(back, 4, 0, 0), std::out_of_range);
}

// The table or a picture it names is missing or broken: the message names the file.
class BrokenPictureSetTest : public ::testing::Test {
protected:
    void write_table(const std::string& text) {
        std::ofstream(files_.directory() / "pictures.txt") << text;
    }
    std::string load_error() {
        try {
            PictureSet set(files_.directory());
        } catch (const PictureSetError& e) {
            return e.what();
        }
        return "(loaded)";
    }
    SyntheticPictures files_;
};

TEST_F(BrokenPictureSetTest, MessagesNameTheFileAtFault) {
    struct Case {
        std::string table;
        std::string expected_part;
    };
    const auto in_dir = [&](const char* name) { return (files_.directory() / name).string(); };
    const std::string table = in_dir("pictures.txt");
    const Case cases[] = {
        {"leer nichts.bmp 0 0 1 1113856\n",
         "Picture file '" + in_dir("nichts.bmp") + "' not found"},
        {"# ok\nleer leer.bmp 0 0 1\n", table + ":2: expected"},
        {"leer leer.bmp 0 0 2 1113856\n", table + ":1: expected"},
        {"leer leer.bmp -60 0 1 1113856\n", table + ":1: expected"},
        {"leer leer.bmp 0 0 1 0x10FF00\n", table + ":1: expected"},
        {"leer leer.bmp 0 0 1 1113856\nLEER leer.bmp 0 0 1 1113856\n",
         table + ":2: image 'LEER' listed twice"},
    };
    for (const Case& c : cases) {
        write_table(c.table);
        EXPECT_NE(load_error().find(c.expected_part), std::string::npos)
            << c.table << " -> " << load_error();
    }
    std::filesystem::remove(files_.directory() / "pictures.txt");
    EXPECT_EQ(load_error(), "Cannot read picture table '" + table + "'");
}

// A set that comes apart from the program counts as there once its table and every file the
// table names are; a table at fault counts too, for the loading to report.
TEST_F(BrokenPictureSetTest, PresentOnceTheTableAndEveryFileItNamesAreThere) {
    EXPECT_TRUE(PictureSet::present(files_.directory()));
    write_table("leer leer.bmp 0 0 1 1113856\nfehlt fehlt.bmp 0 0 1 1113856 # on its way\n");
    EXPECT_FALSE(PictureSet::present(files_.directory()));
    write_table("leer leer.bmp 0 0 1\n");
    EXPECT_TRUE(PictureSet::present(files_.directory()));
    std::filesystem::remove(files_.directory() / "pictures.txt");
    EXPECT_FALSE(PictureSet::present(files_.directory()));
}

TEST_F(BrokenPictureSetTest, UnreadablePictureNamesTheFile) {
    std::ofstream(files_.directory() / "kaputt.bmp") << "BM not really a bitmap";
    write_table("kaputt kaputt.bmp 0 0 0 0\n");
    EXPECT_NE(load_error().find("Cannot load picture '" +
                                (files_.directory() / "kaputt.bmp").string() + "'"),
              std::string::npos);
}

// A damaged header claiming a huge picture is refused before SDL allocates (and clears) it.
TEST_F(BrokenPictureSetTest, AHeaderClaimingAHugePictureIsRefused) {
    struct Case {
        std::uint32_t header_size;
        std::int32_t width, height;
        std::string size_text;
    };
    const Case cases[] = {
        {40, 100000, 100000, "100000 x 100000"},
        {40, 5000, -5000, "5000 x 5000"}, // top-down rows
        {40, 2147483647, 1, "2147483647 x 1"},
        {12, 32767, 32767, "32767 x 32767"}, // the old header's 16-bit fields
    };
    const auto file = files_.directory() / "riesig.bmp";
    for (const Case& c : cases) {
        test::write_bmp(file, 2, 2, 24, [](int, int) { return Rgb{1, 2, 3}; });
        std::fstream bmp(file, std::ios::in | std::ios::out | std::ios::binary);
        const auto put = [&bmp](std::streamoff at, std::uint32_t value, int bytes) {
            bmp.seekp(at);
            for (int i = 0; i < bytes; ++i) {
                bmp.put(static_cast<char>((value >> (8 * i)) & 0xFF));
            }
        };
        put(14, c.header_size, 4);
        const int field = c.header_size == 12 ? 2 : 4;
        put(18, static_cast<std::uint32_t>(c.width), field);
        put(18 + field, static_cast<std::uint32_t>(c.height), field);
        bmp.close();
        write_table("riesig riesig.bmp 0 0 0 0\n");
        EXPECT_EQ(load_error(), "Cannot load picture '" + file.string() + "': picture of " +
                                    c.size_text + " pixels is too large");
    }
}

} // namespace
} // namespace tessarin::platform
