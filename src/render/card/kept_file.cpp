/*
 * Packs images and texts into checksummed files and reads them back. For writing, rows are
 * appended behind a header, the seal fills in the checksum, and the finished bytes replace the
 * target in one step. For reading, the payload length is checked before a buffer is made for the
 * texts, and rows feed a running checksum as they arrive, so its pieces must come in the order the
 * seal used.
 */
#include "render/card/kept_file.h"

#include "core/os/durable_file.h"
#include "core/os/private_folder.h"

#include <algorithm>
#include <system_error>

namespace pindrel::kept {

namespace fs = std::filesystem;

// Bytes that do not fill a block wait in _buf. Adding 40 then 30 bytes mixes one block and keeps
// 8, then takes 24 to complete the second and keeps 6, just as 70 at once would.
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

// Works on a copy, so more bytes can still be added afterwards. The total length goes into the
// result because zero padding alone would make data ending in zeros look like shorter data.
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

// Nothing between the checksum and the end of the header is summed, so the checksum has to be the
// last header field.
void seal(std::string& out, std::size_t header, std::size_t checksum_at) {
    Checksum sum;
    sum.add(out.data(), checksum_at);
    sum.add(out.data() + header, out.size() - header);
    put(out.data(), checksum_at, sum.value());
}

std::uint64_t name_hash(std::string_view key) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    // Plain char is signed on some platforms; without the cast, bytes above 127 would give other
    // names there.
    for (const char c : key)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return h;
}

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

void write_rows(std::string& out, const QImage& img, std::size_t row_bytes) {
    for (int y = 0; y < img.height(); ++y)
        out.append(reinterpret_cast<const char*>(img.constScanLine(y)), row_bytes);
}

bool write_kept(const fs::path& folder, const fs::path& target, std::string_view bytes) {
    if (!platform::make_private_folder(folder))
        return false;
    // symlink_status looks at a link itself, so a link in the target's place is removed and what
    // it points to stays.
    std::error_code ec;
    // Something other than a file in its place (a folder, a device) is ours to clear:
    // the folder holds nothing but kept files.
    if (fs::exists(fs::symlink_status(target, ec)) &&
        !fs::is_regular_file(fs::symlink_status(target, ec)))
        fs::remove_all(target, ec);
    return platform::write_file_atomically(target, bytes, false);
}

} // namespace pindrel::kept
