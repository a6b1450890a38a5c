#pragma once
// Kept cards on disk between starts: a start finds its first card's background ready and
// draws the header alone (the date is the current minute). A file that is damaged, torn,
// foreign or from another build or set of fonts is a miss, never a wrong image.
#include "render/card/card_renderer.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pindrel {

// This run's program build, which decides the pixels besides the card's state together
// with the installed fonts; read once per run. Empty when the program's own file cannot
// be found: then no card may be read from disk, as nothing would tell a stale one.
const std::string& program_build();
// The same for the program file `exe`: its identity, size and time, which every new
// build changes, and Qt's version. Empty when there is no such file.
std::string build_stamp(const std::filesystem::path& exe);

// One kept card as the bytes of its file, drawn by `build` with the fonts of `fonts`
// (a platform::font_stamp).
std::string encode_card(const KeptCard& card, std::string_view build, std::string_view fonts);

// Removes from the cache folder `folder` what earlier builds kept there and no build reads
// any more: body.bin held a picture of a note's text, which outlived the note.
void drop_retired_files(const std::filesystem::path& folder);

class CardFiles {
public:
    // Files beyond this many go, the least recently used first.
    static constexpr std::size_t MAX_FILES = 4;

    // `folder` is made, for its user alone, at the first store. An empty build reads
    // and writes nothing.
    CardFiles(std::filesystem::path folder, std::string build);

    // Any thread. Makes the stored card of `state` the one render_card starts from;
    // true when there was one that fits, drawn by this build with the fonts installed now.
    // False, and nothing read, when render_card keeps a card for `state` already.
    bool load(const CardState& state) const;
    // Any thread. Writes the kept card of `state` in one step (a crash leaves the old file
    // or the new one); false when there is none or it cannot be written.
    bool store(const CardState& state) const;
    // Marks the stored card of `state` as just used, so older ones go first.
    void touch(const CardState& state) const;
    // Where the card of `state` is stored; empty for a card never stored (glass).
    std::filesystem::path file_of(const CardState& state) const;

private:
    std::filesystem::path _folder;
    std::string _build;
    void _drop_oldest() const;
};

} // namespace pindrel
