/*
 * Keeps drawn cards on disk so that they can be taken up again instead of being redrawn. A card's
 * key gives the file name; the file holds a fixed header, then key, stamp, date and the raw pixels
 * of two images. Storing runs from kept_card through encode_card to an atomic write and then trims
 * the folder, while loading runs from read_bytes through decode_card to keep_card. The stamp from
 * render_stamp names the build, toolkit version and fonts, so a file made under another stamp
 * counts as a miss. With an empty stamp nothing is loaded or stored.
 */
#include "appearance/card_file.h"

#include "platform/autostart.h"
#include "platform/durable_file.h"
#include "platform/file_stamp.h"
#include "platform/font_stamp.h"
#include "platform/private_folder.h"

#include <QtGlobal>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

namespace pindrel {

namespace {

namespace fs = std::filesystem;

// The fields are written in the machine's own order; both targets are little-endian.
static_assert(std::endian::native == std::endian::little);

constexpr char MAGIC[8] = {'P', 'N', 'D', 'R', 'C', 'A', 'R', 'D'};
// Raise this when the layout changes: decode_card refuses any other number, so old files become
// misses instead of being misread.
constexpr std::uint32_t VERSION = 1;
constexpr std::size_t HEADER = 72;
// The checksum takes the last eight header bytes, 64 to 71, so the bytes it covers are the 64
// before it and everything after it.
constexpr std::size_t CHECKSUM_AT = 64;
// Far above any card, low enough that a damaged size never asks for a huge buffer.
constexpr std::uint32_t MAX_TEXT = 1 << 16;
constexpr std::uint32_t MAX_SIDE = 1 << 14;
constexpr std::uint64_t MAX_FILE = 256ull << 20;

// The header in memory only. Its fields are copied one by one to fixed offsets, so struct padding
// never reaches the file.
struct Header {
    std::uint32_t key_len = 0, stamp_len = 0, date_len = 0;
    std::int32_t hover = -1; // a Button, or -1 for none
    std::uint8_t has_text_bg = 0;
    Rgba text_bg{};
    std::uint32_t top_w = 0, top_h = 0, small_w = 0, small_h = 0;
    std::uint64_t payload = 0;

    // Widened before multiplying. With both sides at MAX_SIDE the four-byte image comes to 2^30
    // bytes.
    std::uint64_t top_bytes() const { return std::uint64_t(top_w) * top_h * 3; }
    std::uint64_t small_bytes() const { return std::uint64_t(small_w) * small_h * 4; }
    // Texts of 10, 20 and 5 bytes with a 4 x 2 top and a 2 x 2 small image give 35 + 24 + 16 = 75,
    // so the whole file has 147 bytes.
    std::uint64_t expected_payload() const {
        return std::uint64_t(key_len) + stamp_len + date_len + top_bytes() + small_bytes();
    }
};

// The type of `value` decides how many bytes are written, so it must match the type decode_card
// reads at that offset. memcpy is needed because offsets such as 29 are not aligned.
template <typename T> void put(std::string& out, std::size_t at, T value) {
    std::memcpy(out.data() + at, &value, sizeof value);
}

template <typename T> T get(std::string_view in, std::size_t at) {
    T value;
    std::memcpy(&value, in.data() + at, sizeof value);
    return value;
}

// Not a cryptographic hash: it catches a torn write or flipped bits, not an attacker, who
// could write any image into the user's own cache anyway. Eight bytes a step.
std::uint64_t checksum(std::string_view header, std::string_view payload) {
    std::uint64_t h = 0x243F6A8885A308D3ull;
    auto step = [&h](std::uint64_t word) {
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 31;
    };
    for (const std::string_view part : {header, payload}) {
        std::size_t i = 0;
        for (; i + 8 <= part.size(); i += 8)
            step(get<std::uint64_t>(part, i));
        // The tail holds at most seven bytes, which leaves its top byte free for the low byte of
        // the length. A part of 13 bytes gives one full word, then five bytes mixed with 13 << 56;
        // the length keeps trailing zero bytes from going unnoticed.
        std::uint64_t tail = 0;
        std::memcpy(&tail, part.data() + i, part.size() - i);
        step(tail ^ (std::uint64_t(part.size()) << 56));
    }
    return h;
}

std::string_view header_of(std::string_view bytes) {
    return bytes.substr(0, CHECKSUM_AT);
}

std::string name_of(std::string_view key) {
    // FNV-1a: a name that stays the same for the same card, build after build.
    std::uint64_t h = 0xCBF29CE484222325ull;
    // The cast matters: a plain char may be signed, and a byte above 127 would then spread ones
    // through the upper bits and change the name.
    for (const char c : key)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    char name[32];
    // Zero-padded to 16 digits, so each name has 5 + 16 + 4 = 25 characters, the length
    // is_card_file tests for.
    std::snprintf(name, sizeof name, "card-%016llx.bin", static_cast<unsigned long long>(h));
    return name;
}

bool is_card_file(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.size() == 25 && name.rfind("card-", 0) == 0 && path.extension() == ".bin";
}

std::optional<std::string> read_bytes(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    // The size is checked before the buffer is allocated, so an oversized file costs no memory and
    // one shorter than the header is not read at all.
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size < HEADER || size > MAX_FILE)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file longer than it was a moment ago is as suspect as a shorter one.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()) ||
        in.peek() != std::char_traits<char>::eof())
        return std::nullopt;
    return bytes;
}

} // namespace

// Empty when the executable cannot be found. Otherwise its path, identity, size and modification
// time all enter the text, so replacing the program changes the stamp.
std::string build_stamp(const fs::path& exe) {
    const platform::FileStamp build = platform::stamp_file(exe);
    if (!build.exists)
        return std::string();
    const std::u8string name = exe.u8string();
    // The toolkit draws the text and the shapes; on Linux it is a library of its own.
    return std::string("qt ") + qVersion() + "\nexe " + std::string(name.begin(), name.end()) +
           ' ' + std::to_string(build.volume) + ' ' + std::to_string(build.file) + ' ' +
           std::to_string(build.size) + ' ' + std::to_string(build.modified) + '\n';
}

const std::string& render_stamp() {
    // Built once per process on the first call; later calls return the same string, even if fonts
    // or the executable change meanwhile.
    static const std::string stamp = [] {
        const std::string exe = platform::executable_path();
        std::string out =
            exe.empty() ? std::string() : build_stamp(fs::path(std::u8string(exe.begin(), exe.end())));
        // Fonts are added only to a known build. An unconditional line would make the stamp
        // non-empty and so switch the files on without a build to tie them to.
        if (!out.empty())
            out += "fonts\n" + platform::font_stamp();
        return out;
    }();
    return stamp;
}

std::string encode_card(const KeptCard& card, std::string_view stamp) {
    Header h;
    h.key_len = std::uint32_t(card.key.size());
    h.stamp_len = std::uint32_t(stamp.size());
    h.date_len = std::uint32_t(card.date.size());
    h.hover = card.hover ? std::int32_t(*card.hover) : -1;
    h.has_text_bg = card.text_bg ? 1 : 0;
    h.text_bg = card.text_bg.value_or(Rgba{});
    h.top_w = std::uint32_t(card.top.width());
    h.top_h = std::uint32_t(card.top.height());
    h.small_w = std::uint32_t(card.small.width());
    h.small_h = std::uint32_t(card.small.height());
    h.payload = h.expected_payload();

    // Zero-filled, so the unused bytes 33 to 35 and 52 to 55 have a fixed value; the checksum
    // covers them too.
    std::string out(HEADER + h.payload, '\0');
    std::memcpy(out.data(), MAGIC, sizeof MAGIC);
    put(out, 8, VERSION);
    put(out, 12, h.key_len);
    put(out, 16, h.stamp_len);
    put(out, 20, h.date_len);
    put(out, 24, h.hover);
    put(out, 28, h.has_text_bg);
    put(out, 29, h.text_bg.r);
    put(out, 30, h.text_bg.g);
    put(out, 31, h.text_bg.b);
    put(out, 32, h.text_bg.a);
    put(out, 36, h.top_w);
    put(out, 40, h.top_h);
    put(out, 44, h.small_w);
    put(out, 48, h.small_h);
    put(out, 56, h.payload);
    std::size_t at = HEADER;
    for (const std::string_view text : {std::string_view(card.key), stamp,
                                        std::string_view(card.date)}) {
        std::memcpy(out.data() + at, text.data(), text.size());
        at += text.size();
    }
    // Rows without the padding QImage gives them.
    const QImage top = card.top.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < top.height(); ++y, at += std::size_t(h.top_w) * 3)
        std::memcpy(out.data() + at, top.constScanLine(y), std::size_t(h.top_w) * 3);
    const QImage small = card.small.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < small.height(); ++y, at += std::size_t(h.small_w) * 4)
        std::memcpy(out.data() + at, small.constScanLine(y), std::size_t(h.small_w) * 4);
    const std::string_view all(out);
    // Must come last, since it covers the finished header fields and payload. `all` views the same
    // buffer, but header_of stops short of the field written here.
    put(out, CHECKSUM_AT, checksum(header_of(all), all.substr(HEADER)));
    return out;
}

// Accepts a file only if its layout, checksum, key and stamp all agree; otherwise it returns
// nothing. The date is handed back without being compared.
std::optional<KeptCard> decode_card(std::string_view bytes, std::string_view key,
                                    std::string_view stamp) {
    if (bytes.size() < HEADER || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0 ||
        get<std::uint32_t>(bytes, 8) != VERSION)
        return std::nullopt;
    Header h;
    h.key_len = get<std::uint32_t>(bytes, 12);
    h.stamp_len = get<std::uint32_t>(bytes, 16);
    h.date_len = get<std::uint32_t>(bytes, 20);
    h.hover = get<std::int32_t>(bytes, 24);
    h.has_text_bg = get<std::uint8_t>(bytes, 28);
    h.text_bg = {get<std::uint8_t>(bytes, 29), get<std::uint8_t>(bytes, 30),
                 get<std::uint8_t>(bytes, 31), get<std::uint8_t>(bytes, 32)};
    h.top_w = get<std::uint32_t>(bytes, 36);
    h.top_h = get<std::uint32_t>(bytes, 40);
    h.small_w = get<std::uint32_t>(bytes, 44);
    h.small_h = get<std::uint32_t>(bytes, 48);
    h.payload = get<std::uint64_t>(bytes, 56);
    // The order counts: the side limits come before expected_payload, so its products cannot
    // overflow, and the exact length match lets the copies below run without further bounds
    // checks.
    if (h.key_len > MAX_TEXT || h.stamp_len > MAX_TEXT || h.date_len > MAX_TEXT ||
        h.top_w > MAX_SIDE || h.top_h > MAX_SIDE || h.small_w > MAX_SIDE ||
        h.small_h > MAX_SIDE || h.top_w == 0 || h.top_h == 0 || h.small_w == 0 ||
        h.small_h == 0 || h.hover < -1 || h.hover > int(Button::pin) || h.has_text_bg > 1 ||
        h.payload != h.expected_payload() || bytes.size() - HEADER != h.payload)
        return std::nullopt;
    if (get<std::uint64_t>(bytes, CHECKSUM_AT) != checksum(header_of(bytes), bytes.substr(HEADER)))
        return std::nullopt;
    std::size_t at = HEADER;
    auto text = [&](std::uint32_t n) {
        const std::string_view part = bytes.substr(at, n);
        at += n;
        return part;
    };
    // The full key is compared because two keys may hash to one file name; the wrong card is then
    // a miss. Each call moves `at` on, so the texts must be taken in the order they were written.
    if (text(h.key_len) != key || text(h.stamp_len) != stamp)
        return std::nullopt;
    KeptCard card;
    card.key = std::string(key);
    card.date = std::string(text(h.date_len));
    if (h.hover >= 0)
        card.hover = Button(h.hover);
    if (h.has_text_bg)
        card.text_bg = h.text_bg;
    card.top = QImage(int(h.top_w), int(h.top_h), QImage::Format_RGB888);
    card.small = QImage(int(h.small_w), int(h.small_h), QImage::Format_ARGB32_Premultiplied);
    if (card.top.isNull() || card.small.isNull())
        return std::nullopt; // out of memory
    // Copied row by row because QImage pads its lines to four bytes: a top image 5 pixels wide has
    // 15 bytes a row in the file but 16 in memory.
    for (int y = 0; y < card.top.height(); ++y, at += std::size_t(h.top_w) * 3)
        std::memcpy(card.top.scanLine(y), bytes.data() + at, std::size_t(h.top_w) * 3);
    for (int y = 0; y < card.small.height(); ++y, at += std::size_t(h.small_w) * 4)
        std::memcpy(card.small.scanLine(y), bytes.data() + at, std::size_t(h.small_w) * 4);
    return card;
}

CardFiles::CardFiles(fs::path folder, std::string stamp)
    : _folder(std::move(folder)), _stamp(std::move(stamp)) {}

fs::path CardFiles::file_of(const CardState& state) const {
    const std::string key = kept_key(state);
    return key.empty() ? fs::path() : _folder / name_of(key);
}

// True only if the file decodes and keep_card also accepts the card for this state.
bool CardFiles::load(const CardState& state) const {
    const std::string key = kept_key(state);
    if (key.empty() || _stamp.empty())
        return false;
    const std::optional<std::string> bytes = read_bytes(_folder / name_of(key));
    if (!bytes)
        return false;
    std::optional<KeptCard> card = decode_card(*bytes, key, _stamp);
    return card && keep_card(state, std::move(*card));
}

bool CardFiles::store(const CardState& state) const {
    if (_stamp.empty())
        return false;
    const std::optional<KeptCard> card = kept_card(state);
    if (!card || !platform::make_private_folder(_folder))
        return false;
    const fs::path target = _folder / name_of(card->key);
    std::error_code ec;
    // Something other than a file in the card's place (a folder, a device) is ours to
    // clear: the folder holds nothing but cards.
    if (fs::exists(fs::symlink_status(target, ec)) && !fs::is_regular_file(fs::symlink_status(target, ec)))
        fs::remove_all(target, ec);
    // Not forced to disk: a card lost in a power cut is drawn again, and a torn one fails
    // its checksum.
    if (!platform::write_file_atomically(target, encode_card(*card, _stamp), false))
        return false;
    // Trimmed after the write, so that the new file is counted too.
    _drop_oldest();
    return true;
}

// Renews the file's time so that _drop_oldest ranks the card as recently used. A missing file or
// an error changes nothing.
void CardFiles::touch(const CardState& state) const {
    const fs::path file = file_of(state);
    std::error_code ec;
    if (!file.empty() && fs::is_regular_file(file, ec))
        fs::last_write_time(file, fs::file_time_type::clock::now(), ec);
}

void CardFiles::_drop_oldest() const {
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    std::error_code ec;
    // An error, such as a missing folder, ends the loop, and the files found so far are still
    // handled.
    for (fs::directory_iterator it(_folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code time_ec;
        if (is_card_file(it->path()) && it->is_regular_file(time_ec))
            files.emplace_back(it->last_write_time(time_ec), it->path());
    }
    if (files.size() <= MAX_FILES)
        return;
    // Newest first, so the entries from MAX_FILES on are the oldest. A file whose time cannot be
    // read gets the minimum time and is among the first to go.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = MAX_FILES; i < files.size(); ++i)
        fs::remove(files[i].second, ec);
}

} // namespace pindrel
