/*
 * Turns a drawn body into one run of bytes and back: a fixed header, the key, build and font
 * texts, then the pixel rows. store turns away a body with an unfit key, size, alpha or pixel
 * ratio, then encodes the rest and has it written. load goes from cheap to costly, header bounds
 * first, then build and fonts, then pixels and checksum, and a failed check gives nullopt.
 * write_header and read_header must agree on every offset, so a new layout needs a new VERSION.
 */
#include "render/card/body_file.h"

#include "core/os/font_stamp.h"
#include "render/card/kept_file.h"

#include <cmath>
#include <fstream>
#include <utility>

namespace pindrel {

namespace {

namespace fs = std::filesystem;
using kept::get;
using kept::put;

constexpr char MAGIC[8] = {'P', 'N', 'D', 'R', 'B', 'O', 'D', 'Y'};
constexpr std::uint32_t VERSION = 1;
constexpr std::size_t HEADER = 56;
// The checksum fills the last 8 of the 56 header bytes and covers the 48 before it, so it never
// includes itself.
constexpr std::size_t CHECKSUM_AT = 48;
constexpr std::uint32_t MAX_TEXT = BodyFile::MAX_KEY;

struct Header {
    std::uint32_t key_len = 0, build_len = 0, fonts_len = 0, w = 0, h = 0;
    double dpr = 1;
    std::uint64_t payload = 0;

    std::uint64_t texts() const { return std::uint64_t(key_len) + build_len + fonts_len; }
    // Widened before multiplying, so large sides cannot wrap in 32 bits. Texts of 100, 10 and 50
    // bytes with 300 x 200 pixels give 160 + 240000 = 240160.
    std::uint64_t expected_payload() const { return texts() + std::uint64_t(w) * h * 4; }
};

void write_header(char* out, const Header& h) {
    std::memcpy(out, MAGIC, sizeof MAGIC);
    put(out, 8, VERSION);
    put(out, 12, h.key_len);
    put(out, 16, h.build_len);
    put(out, 20, h.fonts_len);
    put(out, 24, h.w);
    put(out, 28, h.h);
    put(out, 32, h.dpr);
    put(out, 40, h.payload);
}

bool sane_dpr(double dpr) {
    return std::isfinite(dpr) && dpr >= 0.25 && dpr <= 16;
}

// The header's sizes when it is one of ours and they are in bounds.
std::optional<Header> read_header(const char* in) {
    if (std::memcmp(in, MAGIC, sizeof MAGIC) != 0 || get<std::uint32_t>(in, 8) != VERSION)
        return std::nullopt;
    Header h;
    h.key_len = get<std::uint32_t>(in, 12);
    h.build_len = get<std::uint32_t>(in, 16);
    h.fonts_len = get<std::uint32_t>(in, 20);
    h.w = get<std::uint32_t>(in, 24);
    h.h = get<std::uint32_t>(in, 28);
    h.dpr = get<double>(in, 32);
    h.payload = get<std::uint64_t>(in, 40);
    for (const std::uint32_t n : {h.key_len, h.build_len, h.fonts_len})
        if (n > MAX_TEXT)
            return std::nullopt;
    // The sides are bounded before expected_payload multiplies them; the payload must then match
    // exactly.
    if (h.w == 0 || h.w > kept::MAX_SIDE || h.h == 0 || h.h > kept::MAX_SIDE || !sane_dpr(h.dpr) ||
        h.payload != h.expected_payload())
        return std::nullopt;
    return h;
}

} // namespace

std::string encode_body(const KeptBody& body, std::string_view build, std::string_view fonts) {
    const QImage rows = body.pixels.convertToFormat(QImage::Format_RGB32);
    Header h;
    h.key_len = std::uint32_t(body.key.size());
    h.build_len = std::uint32_t(build.size());
    h.fonts_len = std::uint32_t(fonts.size());
    h.w = std::uint32_t(rows.width());
    h.h = std::uint32_t(rows.height());
    h.dpr = body.pixels.devicePixelRatio();
    h.payload = h.expected_payload();

    std::string out(HEADER, '\0');
    out.reserve(HEADER + h.payload);
    write_header(out.data(), h);
    for (const std::string_view text : {std::string_view(body.key), build, fonts})
        out.append(text);
    kept::write_rows(out, rows, std::size_t(h.w) * 4);
    kept::seal(out, HEADER, CHECKSUM_AT);
    return out;
}

BodyFile::BodyFile(fs::path folder, std::string build)
    : _folder(std::move(folder)), _file(_folder / "body.bin"), _build(std::move(build)) {}

std::optional<KeptBody> BodyFile::load() const {
    if (_build.empty())
        return std::nullopt;
    std::ifstream in(_file, std::ios::binary);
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
    // Checked before the image is allocated, so a file from another build or font set costs only
    // its header and texts.
    if (t.substr(h->key_len, h->build_len) != _build ||
        !platform::font_stamp_holds(t.substr(h->key_len + h->build_len, h->fonts_len)))
        return std::nullopt;
    KeptBody body;
    body.key = std::string(t.substr(0, h->key_len));
    body.pixels = QImage(int(h->w), int(h->h), QImage::Format_RGB32);
    if (body.pixels.isNull())
        return std::nullopt; // out of memory
    // Fed in file order: header up to the checksum, texts, then the rows as read_rows reads them.
    // The verdict therefore comes last, and no pixels are returned before it.
    kept::Checksum sum;
    sum.add(head, CHECKSUM_AT);
    sum.add(texts->data(), texts->size());
    if (!kept::read_rows(in, body.pixels, std::size_t(h->w) * 4, sum) ||
        sum.value() != get<std::uint64_t>(head, CHECKSUM_AT))
        return std::nullopt;
    body.pixels.setDevicePixelRatio(h->dpr);
    return body;
}

bool BodyFile::store(const KeptBody& body) const {
    const QImage& p = body.pixels;
    // An image with alpha is refused because the rows are written as RGB32, which would lose it.
    if (_build.empty() || body.key.size() > MAX_KEY || p.isNull() ||
        p.width() > int(kept::MAX_SIDE) || p.height() > int(kept::MAX_SIDE) ||
        p.hasAlphaChannel() || !sane_dpr(p.devicePixelRatio()))
        return false;
    return kept::write_kept(_folder, _file, encode_body(body, _build, platform::font_stamp()));
}

} // namespace pindrel
