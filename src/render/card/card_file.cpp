#include "render/card/card_file.h"

#include "core/os/autostart.h"
#include "core/os/durable_file.h"
#include "core/os/file_stamp.h"
#include "core/os/font_stamp.h"
#include "core/os/private_folder.h"
#include "core/os/regular_file.h"

#include <QtGlobal>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

namespace pindrel {

namespace {

namespace fs = std::filesystem;

// The fields are written in the machine's own order; both targets are little-endian.
static_assert(std::endian::native == std::endian::little);

template <typename T> void put(char* out, std::size_t at, T value) {
    std::memcpy(out + at, &value, sizeof value);
}

template <typename T> T get(const char* in, std::size_t at) {
    T value;
    std::memcpy(&value, in + at, sizeof value);
    return value;
}

// Not a cryptographic hash: it catches a torn write or flipped bits, not an attacker, who
// could write any image into the user's own cache anyway. Four lanes of eight bytes, so
// a megabyte costs a fraction of a millisecond; the bytes may come in any pieces.
class Checksum {
public:
    void add(const char* p, std::size_t n);
    std::uint64_t value() const;

private:
    static constexpr std::size_t BLOCK = 32;
    static std::uint64_t mix(std::uint64_t h);
    void block(const char* p);
    std::uint64_t _lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                              0x082EFA98EC4E6C89ull};
    char _buf[BLOCK] = {};
    std::size_t _fill = 0;
    std::uint64_t _total = 0;
};

void Checksum::add(const char* p, std::size_t n) {
    _total += n;
    if (_fill > 0) {
        const std::size_t take = std::min(n, BLOCK - _fill);
        std::memcpy(_buf + _fill, p, take);
        _fill += take;
        p += take;
        n -= take;
        if (_fill < BLOCK)
            return;
        block(_buf);
        _fill = 0;
    }
    for (; n >= BLOCK; p += BLOCK, n -= BLOCK)
        block(p);
    std::memcpy(_buf, p, n);
    _fill = n;
}

std::uint64_t Checksum::value() const {
    Checksum last = *this;
    std::memset(last._buf + last._fill, 0, BLOCK - last._fill);
    last.block(last._buf);
    return mix(last._lane[0] ^
               mix(last._lane[1] ^ mix(last._lane[2] ^ mix(last._lane[3] ^ _total))));
}

std::uint64_t Checksum::mix(std::uint64_t h) {
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 31);
}

void Checksum::block(const char* p) {
    for (int k = 0; k < 4; ++k)
        _lane[k] = mix(_lane[k] ^ get<std::uint64_t>(p, 8 * std::size_t(k)));
}

constexpr char MAGIC[8] = {'P', 'N', 'D', 'R', 'C', 'A', 'R', 'D'};
constexpr std::uint32_t VERSION = 1;
constexpr std::size_t HEADER = 72;
constexpr std::size_t CHECKSUM_AT = 64;
// Far above any card, low enough that a damaged size never asks for a huge buffer.
constexpr std::uint32_t MAX_TEXT = 1 << 16;
constexpr std::uint32_t MAX_SIDE = 1 << 14;
constexpr std::uint64_t MAX_FILE = 256ull << 20;

struct Header {
    std::uint32_t key_len = 0, build_len = 0, fonts_len = 0, date_len = 0;
    std::int32_t hover = -1; // a Button, or -1 for none
    std::uint8_t has_text_bg = 0;
    Rgba text_bg{};
    std::uint32_t top_w = 0, top_h = 0, small_w = 0, small_h = 0;
    std::uint64_t payload = 0;

    std::uint64_t texts() const {
        return std::uint64_t(key_len) + build_len + fonts_len + date_len;
    }
    std::uint64_t top_bytes() const { return std::uint64_t(top_w) * top_h * 3; }
    std::uint64_t small_bytes() const { return std::uint64_t(small_w) * small_h * 4; }
    std::uint64_t expected_payload() const { return texts() + top_bytes() + small_bytes(); }
};

void write_header(char* out, const Header& h) {
    std::memcpy(out, MAGIC, sizeof MAGIC);
    put(out, 8, VERSION);
    put(out, 12, h.key_len);
    put(out, 16, h.build_len);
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
    put(out, 52, h.fonts_len);
    put(out, 56, h.payload);
}

// The header's sizes when it is one of ours and they are in bounds.
std::optional<Header> read_header(const char* in) {
    if (std::memcmp(in, MAGIC, sizeof MAGIC) != 0 || get<std::uint32_t>(in, 8) != VERSION)
        return std::nullopt;
    Header h;
    h.key_len = get<std::uint32_t>(in, 12);
    h.build_len = get<std::uint32_t>(in, 16);
    h.date_len = get<std::uint32_t>(in, 20);
    h.hover = get<std::int32_t>(in, 24);
    h.has_text_bg = get<std::uint8_t>(in, 28);
    h.text_bg = {get<std::uint8_t>(in, 29), get<std::uint8_t>(in, 30), get<std::uint8_t>(in, 31),
                 get<std::uint8_t>(in, 32)};
    h.top_w = get<std::uint32_t>(in, 36);
    h.top_h = get<std::uint32_t>(in, 40);
    h.small_w = get<std::uint32_t>(in, 44);
    h.small_h = get<std::uint32_t>(in, 48);
    h.fonts_len = get<std::uint32_t>(in, 52);
    h.payload = get<std::uint64_t>(in, 56);
    for (const std::uint32_t n : {h.key_len, h.build_len, h.fonts_len, h.date_len})
        if (n > MAX_TEXT)
            return std::nullopt;
    for (const std::uint32_t n : {h.top_w, h.top_h, h.small_w, h.small_h})
        if (n == 0 || n > MAX_SIDE)
            return std::nullopt;
    if (h.hover < -1 || h.hover > int(Button::pin) || h.has_text_bg > 1 ||
        h.payload != h.expected_payload() || h.payload > MAX_FILE)
        return std::nullopt;
    return h;
}

// Puts the checksum of the whole of `out` but the checksum itself into its place.
void seal(std::string& out) {
    Checksum sum;
    sum.add(out.data(), CHECKSUM_AT);
    sum.add(out.data() + HEADER, out.size() - HEADER);
    put(out.data(), CHECKSUM_AT, sum.value());
}

// The `n` bytes of texts at the start of the payload that follows the header, once the
// rest of the file, from where `in` stands, is `payload` bytes to the byte: the whole
// file is checked before anything is made of it. None for any other file.
std::optional<std::string> read_texts(std::istream& in, std::uint64_t payload, std::size_t n) {
    const std::streamoff at = in.tellg();
    in.seekg(0, std::ios::end);
    if (!in || std::uint64_t(in.tellg() - at) != payload || n > payload)
        return std::nullopt;
    in.seekg(at);
    std::string texts(n, '\0');
    if (!in.read(texts.data(), std::streamsize(n)))
        return std::nullopt;
    return texts;
}

// Rows of `row_bytes` each straight into the image's memory, summed as they come.
bool read_rows(std::istream& in, QImage& img, std::size_t row_bytes, Checksum& sum) {
    for (int y = 0; y < img.height(); ++y) {
        char* row = reinterpret_cast<char*>(img.scanLine(y));
        // Unpadded rows are read in one go: no second copy of a megabyte.
        const std::size_t n = std::size_t(img.bytesPerLine()) == row_bytes
                                  ? row_bytes * std::size_t(img.height() - y)
                                  : row_bytes;
        if (!in.read(row, std::streamsize(n)))
            return false;
        sum.add(row, n);
        if (n != row_bytes)
            break;
    }
    return true;
}

// Rows without the padding QImage may give them.
void write_rows(std::string& out, const QImage& img, std::size_t row_bytes) {
    for (int y = 0; y < img.height(); ++y)
        out.append(reinterpret_cast<const char*>(img.constScanLine(y)), row_bytes);
}

// FNV-1a of `key`: a file name that stays the same for the same key, build after build.
std::string name_of(std::string_view key) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : key)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    char name[32];
    std::snprintf(name, sizeof name, "card-%016llx.bin", static_cast<unsigned long long>(h));
    return name;
}

bool is_card_file(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.size() == 25 && name.rfind("card-", 0) == 0 && path.extension() == ".bin";
}

// The stored card of `key`, drawn by `build` with the fonts installed now.
std::optional<KeptCard> read_card(const fs::path& path, std::string_view key,
                                  std::string_view build) {
    std::istringstream in(platform::read_regular_file(path, HEADER + MAX_FILE).value_or(""));
    char head[HEADER];
    if (!in || !in.read(head, HEADER))
        return std::nullopt;
    const std::optional<Header> h = read_header(head);
    if (!h)
        return std::nullopt;
    const std::optional<std::string> texts = read_texts(in, h->payload, h->texts());
    if (!texts)
        return std::nullopt;
    const std::string_view t(*texts);
    const std::string_view fonts = t.substr(h->key_len + h->build_len, h->fonts_len);
    if (t.substr(0, h->key_len) != key || t.substr(h->key_len, h->build_len) != build ||
        !platform::font_stamp_holds(fonts))
        return std::nullopt;
    KeptCard card;
    card.key = std::string(key);
    card.date = std::string(t.substr(h->key_len + h->build_len + h->fonts_len));
    if (h->hover >= 0)
        card.hover = Button(h->hover);
    if (h->has_text_bg)
        card.text_bg = h->text_bg;
    card.top = QImage(int(h->top_w), int(h->top_h), QImage::Format_RGB888);
    card.small = QImage(int(h->small_w), int(h->small_h), QImage::Format_ARGB32_Premultiplied);
    if (card.top.isNull() || card.small.isNull())
        return std::nullopt; // out of memory
    Checksum sum;
    sum.add(head, CHECKSUM_AT);
    sum.add(texts->data(), texts->size());
    if (!read_rows(in, card.top, std::size_t(h->top_w) * 3, sum) ||
        !read_rows(in, card.small, std::size_t(h->small_w) * 4, sum) ||
        sum.value() != get<std::uint64_t>(head, CHECKSUM_AT))
        return std::nullopt;
    return card;
}

} // namespace

std::string build_stamp(const fs::path& exe) {
    const platform::FileStamp build = platform::stamp_file(exe);
    if (!build.exists)
        return std::string();
    const std::u8string name = exe.u8string();
    // Qt draws the text and the shapes; on Linux its library is updated apart from the program.
    return std::string("qt ") + qVersion() + "\nexe " + std::string(name.begin(), name.end()) +
           ' ' + std::to_string(build.volume) + ' ' + std::to_string(build.file) + ' ' +
           std::to_string(build.size) + ' ' + std::to_string(build.modified) + '\n';
}

const std::string& program_build() {
    static const std::string stamp = [] {
        const std::string exe = platform::executable_path();
        return exe.empty() ? std::string()
                           : build_stamp(fs::path(std::u8string(exe.begin(), exe.end())));
    }();
    return stamp;
}

std::string encode_card(const KeptCard& card, std::string_view build, std::string_view fonts) {
    Header h;
    h.key_len = std::uint32_t(card.key.size());
    h.build_len = std::uint32_t(build.size());
    h.fonts_len = std::uint32_t(fonts.size());
    h.date_len = std::uint32_t(card.date.size());
    h.hover = card.hover ? std::int32_t(*card.hover) : -1;
    h.has_text_bg = card.text_bg ? 1 : 0;
    h.text_bg = card.text_bg.value_or(Rgba{});
    h.top_w = std::uint32_t(card.top.width());
    h.top_h = std::uint32_t(card.top.height());
    h.small_w = std::uint32_t(card.small.width());
    h.small_h = std::uint32_t(card.small.height());
    h.payload = h.expected_payload();

    std::string out(HEADER, '\0');
    out.reserve(HEADER + h.payload);
    write_header(out.data(), h);
    for (const std::string_view text :
         {std::string_view(card.key), build, fonts, std::string_view(card.date)})
        out.append(text);
    write_rows(out, card.top.convertToFormat(QImage::Format_RGB888), std::size_t(h.top_w) * 3);
    write_rows(out, card.small.convertToFormat(QImage::Format_ARGB32_Premultiplied),
               std::size_t(h.small_w) * 4);
    seal(out);
    return out;
}

void drop_retired_files(const fs::path& folder) {
    std::error_code ec;
    fs::remove(folder / "body.bin", ec); // a link goes, not what it names
}

CardFiles::CardFiles(fs::path folder, std::string build)
    : _folder(std::move(folder)), _build(std::move(build)) {}

fs::path CardFiles::file_of(const CardState& state) const {
    const std::string key = kept_key(state);
    return key.empty() ? fs::path() : _folder / name_of(key);
}

bool CardFiles::load(const CardState& state) const {
    const std::string key = kept_key(state);
    if (key.empty() || _build.empty())
        return false;
    // Notes of one look share the card the first of them drew or read, also when their
    // workers run at once: reading the file again would give each note an image of its own.
    static std::mutex loading;
    const std::lock_guard<std::mutex> hold(loading);
    if (card_is_kept(state))
        return false;
    std::optional<KeptCard> card = read_card(_folder / name_of(key), key, _build);
    return card && keep_card(state, std::move(*card));
}

bool CardFiles::store(const CardState& state) const {
    if (_build.empty())
        return false;
    const std::optional<KeptCard> card = kept_card(state);
    if (!card)
        return false;
    if (!platform::make_private_folder(_folder))
        return false;
    const fs::path target = _folder / name_of(card->key);
    std::error_code ec;
    // Something other than a file in its place (a folder, a device) is ours to clear:
    // the folder holds nothing but kept cards.
    if (fs::exists(fs::symlink_status(target, ec)) &&
        !fs::is_regular_file(fs::symlink_status(target, ec)))
        fs::remove_all(target, ec);
    // Not forced to disk: a card lost in a power cut is drawn again, and a torn one fails
    // its checksum.
    if (!platform::write_file_atomically(target, encode_card(*card, _build, platform::font_stamp()),
                                         false))
        return false;
    _drop_oldest();
    return true;
}

void CardFiles::touch(const CardState& state) const {
    const fs::path file = file_of(state);
    std::error_code ec;
    // A link would be followed out of the folder.
    if (!file.empty() && fs::is_regular_file(fs::symlink_status(file, ec)))
        fs::last_write_time(file, fs::file_time_type::clock::now(), ec);
}

void CardFiles::_drop_oldest() const {
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    std::error_code ec;
    for (fs::directory_iterator it(_folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code time_ec;
        if (is_card_file(it->path()) && it->is_regular_file(time_ec))
            files.emplace_back(it->last_write_time(time_ec), it->path());
    }
    if (files.size() <= MAX_FILES)
        return;
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = MAX_FILES; i < files.size(); ++i)
        fs::remove(files[i].second, ec);
}

} // namespace pindrel
