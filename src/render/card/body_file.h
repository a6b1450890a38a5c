#pragma once
// The pixels of a note's body kept on disk between starts, with the key of everything they
// were drawn from: the next start shows them while its editor has not laid out its text
// yet. A file that is damaged, torn, foreign or from another build or set of fonts is a
// miss, never a wrong image.
#include <QImage>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pindrel {

struct KeptBody {
    std::string key; // everything the pixels were drawn from, build and fonts aside
    QImage pixels;   // opaque (RGB32), device pixel ratio set
};

// One kept body as the bytes of its file, drawn by `build` with the fonts of `fonts` (a
// platform::font_stamp).
std::string encode_body(const KeptBody& body, std::string_view build, std::string_view fonts);

class BodyFile {
public:
    // Longer keys are not kept: a body of that much text is not worth a file.
    static constexpr std::size_t MAX_KEY = 1 << 20;

    // The file is in `folder`, which is made for its user alone at the first store. An
    // empty build reads and writes nothing.
    BodyFile(std::filesystem::path folder, std::string build);

    // Any thread. The body stored by this build with the fonts installed now.
    std::optional<KeptBody> load() const;
    // Any thread. Writes `body` in one step (a crash leaves the old file or the new one);
    // false when it cannot be written or is not one a load could give back.
    bool store(const KeptBody& body) const;

    const std::filesystem::path& file() const { return _file; }

private:
    std::filesystem::path _folder;
    std::filesystem::path _file;
    std::string _build;
};

} // namespace pindrel
