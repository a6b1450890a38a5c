// A note's body kept on disk between starts: what is read back is exactly what was
// stored, and a file that does not fit in every respect is a miss.
#include "kept_file_fixture.h"
#include "render/card/body_file.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace pindrel;
using namespace pindrel::test;

namespace {

// Pixels no two rows of which are alike, at `dpr`.
QImage body_pixels(double dpr) {
    QImage img(QSize(97, 61) * dpr, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    img.setDevicePixelRatio(dpr);
    return img;
}

struct BodyFileTest : ::testing::Test {
    QTemporaryDir tmp;
    fs::path folder() const { return fs::path(tmp.path().toStdString()) / "cache" / "pindrel"; }
    BodyFile file(const std::string& build = BUILD) const { return BodyFile(folder(), build); }
};

TEST_F(BodyFileTest, ReadsBackWhatWasStored) {
    for (const double dpr : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(dpr);
        const KeptBody body{"size 97x61\ndpr " + std::to_string(dpr) + "\n\n牛奶、面包\n",
                            body_pixels(dpr)};
        ASSERT_TRUE(file().store(body));
        const std::optional<KeptBody> read = file().load();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->key, body.key);
        EXPECT_EQ(read->pixels, body.pixels);
        EXPECT_EQ(read->pixels.devicePixelRatio(), dpr);
        EXPECT_EQ(read->pixels.format(), QImage::Format_RGB32);
    }
}

// Another build of the program or other fonts must never show the old pixels.
TEST_F(BodyFileTest, OtherBuildOrFontsMiss) {
    const ScopedHome home(fs::path(tmp.path().toStdString()) / "home");
    ASSERT_TRUE(file().store({"k", body_pixels(1)}));
    ASSERT_TRUE(file().load());
    std::string rebuilt = BUILD;
    rebuilt[rebuilt.find('4')] = '7';
    EXPECT_FALSE(file(rebuilt).load()) << "another build";
    EXPECT_FALSE(file("").load()) << "no build: nothing to tell stale pixels";
    EXPECT_FALSE(file("").store({"k", body_pixels(1)}));
    fs::create_directories(fs::path(tmp.path().toStdString()) / "home" / ".fonts");
    EXPECT_FALSE(file().load()) << "a font folder of the user's";
}

// Only pixels a stand-in can show as they are: opaque, with a key of bounded size.
TEST_F(BodyFileTest, StoresNothingAStartCouldNotShow) {
    QImage see_through(40, 30, QImage::Format_ARGB32_Premultiplied);
    see_through.fill(Qt::transparent);
    EXPECT_FALSE(file().store({"k", see_through}));
    EXPECT_FALSE(file().store({"k", QImage()}));
    EXPECT_FALSE(file().store({std::string(BodyFile::MAX_KEY + 1, 'x'), body_pixels(1)}));
    EXPECT_FALSE(fs::exists(file().file()));
}

// A torn, damaged or foreign file is a miss and is replaced by the next store.
TEST_F(BodyFileTest, BadFilesMissAndAreReplaced) {
    const KeptBody body{"size 97x61\n\ntext", body_pixels(1)};
    ASSERT_TRUE(file().store(body));
    const fs::path path = file().file();
    const std::string good = read_bytes(path);
    ASSERT_GT(good.size(), 97u * 61 * 4);

    auto changed = [](std::string b, std::size_t at, char c) {
        b[at] = c;
        return b;
    };
    struct Bad {
        const char* what;
        std::string bytes;
    };
    const Bad bads[] = {
        {"zero length", ""},
        {"header cut", good.substr(0, 40)},
        {"truncated", good.substr(0, good.size() - 1)},
        {"one byte more", good + "x"},
        {"wrong magic", changed(good, 0, 'X')},
        {"other version", changed(good, 8, 2)},
        {"wrong width", changed(good, 24, char(good[24] + 1))},
        {"huge height", changed(good, 31, char(0x7f))},
        {"no scale", changed(good, 39, 0)},
        {"flipped pixel", changed(good, good.size() - 5, char(good[good.size() - 5] ^ 0x10))},
        {"flipped key", changed(good, 56 + 2, char(good[56 + 2] ^ 1))},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.what);
        write_bytes(path, bad.bytes);
        EXPECT_FALSE(file().load());
        ASSERT_TRUE(file().store(body));
        EXPECT_EQ(read_bytes(path), good);
    }
    for (const char* what : {"folder in its place", "unreadable"}) {
        SCOPED_TRACE(what);
        if (std::string(what) == "unreadable") {
            if (::geteuid() == 0)
                continue; // root reads it anyway
            fs::permissions(path, fs::perms::none);
        } else {
            fs::remove(path);
            fs::create_directories(path / "inner");
        }
        EXPECT_FALSE(file().load());
        ASSERT_TRUE(file().store(body));
        EXPECT_EQ(read_bytes(path), good);
    }
}

} // namespace
