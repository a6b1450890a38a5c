#include "render/card/card_file.h"

#include "core/os/autostart.h"
#include "core/os/file_stamp.h"
#include "core/os/font_stamp.h"
#include "render/card/kept_file.h"

#include <QtGlobal>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace pindrel {

namespace {

namespace fs = std::filesystem;
using kept::get;
using kept::put;

constexpr char MAGIC[8] = {'P', 'N', 'D', 'R', 'C', 'A', 'R', 'D'};
constexpr std::uint32_t VERSION = 1;
constexpr std::size_t HEADER = 72;
constexpr std::size_t CHECKSUM_AT = 64;
// Far above any card, low enough that a damaged size never asks for a huge buffer.
constexpr std::uint32_t MAX_TEXT = 1 << 16;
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
        if (n == 0 || n > kept::MAX_SIDE)
            return std::nullopt;
    if (h.hover < -1 || h.hover > int(Button::pin) || h.has_text_bg > 1 ||
        h.payload != h.expected_payload() || h.payload > MAX_FILE)
        return std::nullopt;
    return h;
}

std::string name_of(std::string_view key) {
    char name[32];
    std::snprintf(name, sizeof name, "card-%016llx.bin",
                  static_cast<unsigned long long>(kept::name_hash(key)));
    return name;
}

bool is_card_file(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.size() == 25 && name.rfind("card-", 0) == 0 && path.extension() == ".bin";
}

// The stored card of `key`, drawn by `build` with the fonts installed now.
std::optional<KeptCard> read_card(const fs::path& path, std::string_view key,
                                  std::string_view build) {
    std::ifstream in(path, std::ios::binary);
    char head[HEADER];
    if (!in || !in.read(head, HEADER))
        return std::nullopt;
    const std::optional<Header> h = read_header(head);
    if (!h)
        return std::nullopt;
    const std::optional<std::string> texts = kept::read_texts(in, h->payload, h->texts());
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
    kept::Checksum sum;
    sum.add(head, CHECKSUM_AT);
    sum.add(texts->data(), texts->size());
    if (!kept::read_rows(in, card.top, std::size_t(h->top_w) * 3, sum) ||
        !kept::read_rows(in, card.small, std::size_t(h->small_w) * 4, sum) ||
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
    // Rows without the padding QImage may give them.
    kept::write_rows(out, card.top.convertToFormat(QImage::Format_RGB888),
                     std::size_t(h.top_w) * 3);
    kept::write_rows(out, card.small.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     std::size_t(h.small_w) * 4);
    kept::seal(out, HEADER, CHECKSUM_AT);
    return out;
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
    if (!kept::write_kept(_folder, _folder / name_of(card->key),
                          encode_card(*card, _build, platform::font_stamp())))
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
