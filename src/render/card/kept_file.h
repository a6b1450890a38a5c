#pragma once
// What the files kept between starts in the cache folder share: fields in the machine's
// own order, a checksum that tells a torn or damaged file, image rows without the padding
// QImage may give them, and the one-step write into the folder.
#include <QImage>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace pindrel::kept {

// Both targets are little-endian.
static_assert(std::endian::native == std::endian::little);

// Image sides beyond this are damage: a stored size never asks for a huge buffer.
constexpr std::uint32_t MAX_SIDE = 1 << 14;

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

// Puts the checksum of the whole of `out` but the checksum itself, which is at
// `checksum_at` in its header of `header` bytes, into its place.
void seal(std::string& out, std::size_t header, std::size_t checksum_at);

// FNV-1a of `key`: a file name that stays the same for the same key, build after build.
std::uint64_t name_hash(std::string_view key);

// The `n` bytes of texts at the start of the payload that follows the header, once the
// rest of the file, from where `in` stands, is `payload` bytes to the byte: the whole
// file is checked before anything is made of it. None for any other file.
std::optional<std::string> read_texts(std::istream& in, std::uint64_t payload, std::size_t n);

// Rows of `row_bytes` each straight into the image's memory, summed as they come.
bool read_rows(std::istream& in, QImage& img, std::size_t row_bytes, Checksum& sum);
void write_rows(std::string& out, const QImage& img, std::size_t row_bytes);

// Writes `bytes` as `target` in the cache folder `folder` (made, for its user alone, at
// the first write) in one step: a crash leaves the old file or the new one. Not forced to
// disk: a kept file lost in a power cut is made again, and a torn one fails its checksum.
bool write_kept(const std::filesystem::path& folder, const std::filesystem::path& target,
                std::string_view bytes);

} // namespace pindrel::kept
