// Cards kept on disk between starts: a card drawn from a stored one is exactly the card a
// fresh render draws, and a file that does not fit in every respect is a miss.
#include "../core/scratch_dir.h"
#include "card_fixture.h"
#include "core/os/font_stamp.h"
#include "render/card/card_file.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace pindrel;
using namespace pindrel::test;

namespace {

namespace fs = std::filesystem;
using pindrel::testing::read_bytes;
using pindrel::testing::write_bytes;

const std::string BUILD = "qt 6\nexe /x 1 2 3 4\n";

// HOME and the XDG folders set for one scope, and put back after: a home of the test's own
// for the font folders.
class ScopedHome {
public:
    explicit ScopedHome(const fs::path& home) {
        for (const char* name : NAMES) {
            _old.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                           : std::nullopt);
            qunsetenv(name);
        }
        qputenv("HOME", QByteArray::fromStdString(home.string()));
    }
    ~ScopedHome() {
        for (std::size_t i = 0; i < std::size(NAMES); ++i)
            if (_old[i])
                qputenv(NAMES[i], *_old[i]);
            else
                qunsetenv(NAMES[i]);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    static constexpr const char* NAMES[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    std::vector<std::optional<QByteArray>> _old;
};

CardResult fresh(CardState st) {
    st.reuse_background = false;
    return render_card(st);
}

// A card read as the next start reads it: with nothing kept in memory yet.
bool load(const CardFiles& files, const CardState& st) {
    forget_kept_cards();
    return files.load(st);
}

struct CardFilesTest : ::testing::Test {
    QTemporaryDir tmp;
    fs::path folder() const { return fs::path(tmp.path().toStdString()) / "cache" / "pindrel"; }
    CardFiles files() const { return CardFiles(folder(), BUILD); }
};

// A later start draws the header again over the stored background; nothing else of the
// stored card may differ from a card drawn from nothing.
TEST_F(CardFilesTest, CardDrawnFromAStoredOneIsTheFreshCard) {
    for (const char* style : {"skeuo", "ink"})
        for (const double dpr : {1.0, 2.0})
            for (const char* date : {"05月09日 14:07", "12月31日 23:59"}) {
                SCOPED_TRACE(std::string(style) + " dpr " + std::to_string(dpr) + " " + date);
                CardState st = card_state(style, "");
                st.dpr = dpr;
                st.hover_btn = Button::pin; // stored hovered, shown without
                render_card(st);
                ASSERT_TRUE(files().store(st));

                st.hover_btn.reset();
                st.date_text = date;
                // The stored card, as the next start reads it.
                ASSERT_TRUE(load(files(), st));
                const CardResult shown = render_card(st);
                const CardResult want = fresh(st);
                EXPECT_EQ(shown.image, want.image);
                EXPECT_EQ(shown.image.devicePixelRatio(), want.image.devicePixelRatio());
                EXPECT_EQ(shown.buttons.size(), want.buttons.size());
                // Drawn again with what it was stored with: the stored image itself.
                st.hover_btn = Button::pin;
                st.date_text = "05月09日 14:07";
                ASSERT_TRUE(load(files(), st));
                EXPECT_EQ(render_card(st).image, fresh(st).image);
            }
}

// Anything besides the card's state that decides its pixels is part of its key: another
// build of the program or other fonts must never show the old card.
TEST_F(CardFilesTest, OtherBuildFontsOrStateMiss) {
    CardState st = card_state("skeuo", "");
    render_card(st);
    ASSERT_TRUE(files().store(st));
    ASSERT_TRUE(load(files(), st));

    std::string rebuilt = BUILD;
    rebuilt[rebuilt.find('4')] = '7';
    EXPECT_FALSE(load(CardFiles(folder(), rebuilt), st)) << "another build";
    EXPECT_FALSE(load(CardFiles(folder(), ""), st)) << "no build: nothing to tell a stale card";
    {
        const ScopedHome home(fs::path(tmp.path().toStdString()) / "home");
        render_card(st); // what a store writes is the card this run keeps
        ASSERT_TRUE(files().store(st));
        ASSERT_TRUE(load(files(), st));
        fs::create_directories(fs::path(tmp.path().toStdString()) / "home" / ".fonts");
        EXPECT_FALSE(load(files(), st)) << "a font folder of the user's";
    }

    struct Change {
        const char* what;
        void (*apply)(CardState&);
    };
    const Change changes[] = {
        {"palette", [](CardState& s) { s.pal = s.style->find_palette("pink"); }},
        {"height", [](CardState& s) { s.h += 1; }},
        {"scale", [](CardState& s) { s.dpr = 1.5; }},
        {"mode", [](CardState& s) { s.mode = NoteMode::todo; }},
        {"pin", [](CardState& s) { s.pinned = false; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        CardState other = st;
        c.apply(other);
        ASSERT_NE(kept_key(other), kept_key(st));
        // Even under the stored card's name.
        if (files().file_of(other) != files().file_of(st))
            fs::copy_file(files().file_of(st), files().file_of(other),
                          fs::copy_options::overwrite_existing);
        EXPECT_FALSE(load(files(), other));
    }
}

TEST_F(CardFilesTest, GlassIsNeverStored) {
    CardState st = card_state("glass", "");
    st.backdrop = QImage(340, 380, QImage::Format_ARGB32_Premultiplied);
    st.backdrop.fill(QColor(90, 60, 30));
    render_card(st);
    EXPECT_TRUE(kept_key(st).empty());
    EXPECT_FALSE(files().store(st));
    EXPECT_FALSE(load(files(), st));
    EXPECT_FALSE(fs::exists(folder()) && !fs::is_empty(folder()));
}

// The program's own writer and reader agree: a file encoded from the kept card, with this
// build and the fonts installed now, is read back as that card. Encoded for another build,
// other fonts or another card, the same writer's file is a miss.
TEST_F(CardFilesTest, EncodedCardsReadBackOnlyForTheirBuildFontsAndCard) {
    CardState st = card_state("ink", "");
    render_card(st);
    const std::optional<KeptCard> kept = kept_card(st);
    ASSERT_TRUE(kept);
    CardState wider = card_state("ink", "", 341);
    render_card(wider);
    const std::optional<KeptCard> other_card = kept_card(wider);
    ASSERT_TRUE(other_card);
    const std::string fonts = platform::font_stamp();

    const fs::path file = files().file_of(st);
    fs::create_directories(file.parent_path());
    write_bytes(file, encode_card(*kept, BUILD, fonts));
    ASSERT_TRUE(load(files(), st));
    EXPECT_EQ(render_card(st).image, fresh(st).image);

    std::string rebuilt = BUILD;
    rebuilt[rebuilt.find('4')] = '7';
    const struct {
        const char* what;
        std::string bytes;
    } foreign[] = {
        {"another build", encode_card(*kept, rebuilt, fonts)},
        {"other fonts", encode_card(*kept, BUILD, fonts + "/usr/share/fonts/new 1\n")},
        {"another card", encode_card(*other_card, BUILD, fonts)},
    };
    for (const auto& f : foreign) {
        SCOPED_TRACE(f.what);
        write_bytes(file, f.bytes);
        EXPECT_FALSE(load(files(), st));
        EXPECT_EQ(render_card(st).image, fresh(st).image);
    }
}

// A torn or damaged file is a miss wherever the damage lies: cut at any length, grown by a
// byte, or any byte flipped.
TEST_F(CardFilesTest, AnyTruncationOrFlippedByteIsAMiss) {
    CardState st = card_state("ink", "");
    render_card(st);
    ASSERT_TRUE(files().store(st));
    const fs::path file = files().file_of(st);
    const std::string good = read_bytes(file);
    ASSERT_GT(good.size(), 1000u);

    // Every place in the first bytes, where the fields of any layout lie, then places
    // spread over the rest to the last byte.
    std::vector<std::size_t> places;
    for (std::size_t at = 0; at < 512; ++at)
        places.push_back(at);
    for (std::size_t k = 0; k <= 128; ++k)
        places.push_back(512 + (good.size() - 1 - 512) * k / 128);

    for (const std::size_t at : places) {
        SCOPED_TRACE(at);
        write_bytes(file, good.substr(0, at));
        EXPECT_FALSE(load(files(), st)) << "cut to " << at << " of " << good.size() << " bytes";
        for (const char bit : {'\x01', '\x80'}) {
            std::string flipped = good;
            flipped[at] = char(flipped[at] ^ bit);
            write_bytes(file, flipped);
            EXPECT_FALSE(load(files(), st)) << "byte " << at << " flipped by " << int(bit);
        }
    }
    write_bytes(file, good + "x");
    EXPECT_FALSE(load(files(), st)) << "one byte more";
    write_bytes(file, good);
    EXPECT_TRUE(load(files(), st)) << "the good file again";
}

// A bad file is a miss that shows the fresh card, and the next store replaces it.
TEST_F(CardFilesTest, BadFilesMissAndAreReplaced) {
    CardState st = card_state("ink", "");
    render_card(st);
    ASSERT_TRUE(files().store(st));
    const fs::path file = files().file_of(st);
    const std::string good = read_bytes(file);

    struct Bad {
        const char* what;
        void (*make)(const fs::path& file, const std::string& good);
    };
    const Bad bads[] = {
        {"zero length", [](const fs::path& f, const std::string&) { write_bytes(f, ""); }},
        {"torn", [](const fs::path& f,
                    const std::string& g) { write_bytes(f, g.substr(0, g.size() / 2)); }},
        {"flipped",
         [](const fs::path& f, const std::string& g) {
             std::string b = g;
             b[b.size() / 3] = char(b[b.size() / 3] ^ 0x10);
             write_bytes(f, b);
         }},
        {"folder in its place",
         [](const fs::path& f, const std::string&) {
             fs::remove(f);
             fs::create_directories(f / "inner");
         }},
        {"unreadable",
         [](const fs::path& f, const std::string& g) {
             write_bytes(f, g);
             fs::permissions(f, fs::perms::none);
         }},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.what);
        if (std::string(bad.what) == "unreadable" && ::geteuid() == 0)
            continue; // root reads it anyway
        bad.make(file, good);
        EXPECT_FALSE(load(files(), st));
        EXPECT_EQ(render_card(st).image, fresh(st).image);
        ASSERT_TRUE(files().store(st));
        EXPECT_EQ(read_bytes(file), good);
        EXPECT_TRUE(load(files(), st));
    }
}

// A few cards at most; the least recently used go first.
TEST_F(CardFilesTest, OldestCardsGo) {
    std::vector<CardState> states;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 6; ++i) {
        states.push_back(card_state("skeuo", "", 300 + i));
        render_card(states.back());
        ASSERT_TRUE(files().store(states.back()));
        // Set apart by the clock, whatever its resolution.
        fs::last_write_time(files().file_of(states.back()), old + std::chrono::seconds(i));
        if (i == 1)
            files().touch(states[0]); // used again: younger than the second
    }
    int left = 0;
    for (const auto& entry : fs::directory_iterator(folder()))
        left += entry.is_regular_file();
    EXPECT_EQ(left, int(CardFiles::MAX_FILES));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fs::exists(files().file_of(states[i])), i != 1 && i != 2) << i;
}

TEST(CardStamp, NewBuildOfTheProgramChangesIt) {
    QTemporaryDir tmp;
    const fs::path exe = fs::path(tmp.path().toStdString()) / "pindrel";
    EXPECT_TRUE(build_stamp(exe).empty());
    write_bytes(exe, "build one");
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(exe, then);
    const std::string first = build_stamp(exe);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(build_stamp(exe), first);
    write_bytes(exe, "build two!");
    fs::last_write_time(exe, then);
    EXPECT_NE(build_stamp(exe), first) << "same time, other size";
    write_bytes(exe, "build one");
    EXPECT_NE(build_stamp(exe), first) << "same size, other time";
}

} // namespace
