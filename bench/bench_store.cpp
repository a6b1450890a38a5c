// Saving and loading the notes file: every save writes the whole list.
#include "core/store/notes_store.h"
#include "core/store/stored_text.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

using namespace pindrel;

namespace {

// A note as people keep them: a few lines of mixed text, some with a to-do list.
NoteRecord realistic_note(long long id) {
    NoteRecord r = Json::object();
    r["id"] = id;
    std::string text;
    // The quotes and line breaks need escaping in JSON and the Chinese text takes several bytes a
    // character, so the writer meets more than plain ASCII.
    for (int line = 0; line < 4; ++line) {
        text += "周三下午三点和设计组开会，带上 " + std::to_string(id) +
                " 号方案的打印稿 (draft v" + std::to_string(line) + ") \"final\"\n";
    }
    r["text"] = text;
    Json todos = Json::array();
    // Only ids divisible by 3 get items, six of them with 0, 2 and 4 done; of 500 notes that makes
    // 166 with a list.
    for (int i = 0; i < (id % 3 == 0 ? 6 : 0); ++i) {
        todos.push_back({{"text", "买牛奶和面包 #" + std::to_string(i)}, {"done", i % 2 == 0}});
    }
    r["todos"] = todos;
    r["mode"] = id % 3 == 0 ? "todo" : "note";
    r["style"] = "skeuo";
    r["color"] = "yellow";
    r["pinned"] = true;
    // Positions repeat every five ids: id 7 gives x 200 and y 192.
    r["x"] = 140 + (id % 5) * 30;
    r["y"] = 120 + (id % 5) * 36;
    r["w"] = 340;
    r["h"] = 380;
    return r;
}

NoteList realistic_notes(int n) {
    NoteList notes;
    // Ids start at 1, so a list of one note has no to-do items.
    for (int i = 1; i <= n; ++i) {
        notes.push_back(realistic_note(i));
    }
    return notes;
}

// A temporary directory that lives as long as the object. Its name comes from the object's
// address, which keeps folders alive at the same time apart. Don't copy it: each copy's destructor
// would remove the same directory.
class Folder {
public:
    Folder()
        : path_(std::filesystem::temp_directory_path() /
                ("pindrel-bench-store-" + std::to_string(std::hash<const void*>{}(this)))) {
        std::filesystem::create_directories(path_);
    }
    ~Folder() {
        // With an error code a failed removal is ignored; an exception leaving a destructor would
        // end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Arguments: number of notes, flushed to disk (1) or not (0).
void BM_PersistNotes(benchmark::State& state) {
    Folder folder;
    const NotePaths paths = NotePaths::in(folder.path());
    const NoteList notes = realistic_notes(static_cast<int>(state.range(0)));
    const bool durable = state.range(1) != 0;
    persist_notes(notes, paths, durable); // so every timed save also renews the backup
    for (auto _ : state) {
        if (!persist_notes(notes, paths, durable)) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("persist failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(paths.notes)));
}
BENCHMARK(BM_PersistNotes)
    ->ArgNames({"notes", "flush"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Unit(benchmark::kMillisecond);

// The text of a save alone, without the file steps.
void BM_StoredText(benchmark::State& state) {
    const NoteList notes = realistic_notes(static_cast<int>(state.range(0)));
    std::string text;
    for (auto _ : state) {
        // append_stored_text adds to the end, so without this the text would grow with every pass
        // and the size used below would no longer be that of one save.
        text.clear();
        append_stored_text(text, notes);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_StoredText)->ArgNames({"notes"})->Arg(500)->Unit(benchmark::kMillisecond);

// The save the program makes: the check that notes.json is still its own file, then the
// same steps. Arguments as above.
void BM_SaveNotes(benchmark::State& state) {
    // Declared before the NotesFile so that it is destroyed after it.
    Folder folder;
    NotesFile file(NotePaths::in(folder.path()));
    file.load();
    const NoteList notes = realistic_notes(static_cast<int>(state.range(0)));
    const bool durable = state.range(1) != 0;
    // Untimed, so that the first timed save already finds a file written by this object.
    file.save(notes, durable);
    for (auto _ : state) {
        if (!file.save(notes, durable)) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveNotes)
    ->ArgNames({"notes", "flush"})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Unit(benchmark::kMillisecond);

void BM_LoadNotes(benchmark::State& state) {
    Folder folder;
    const NotePaths paths = NotePaths::in(folder.path());
    persist_notes(realistic_notes(static_cast<int>(state.range(0))), paths, false);
    for (auto _ : state) {
        NoteList notes = load_notes(paths);
        // A load that came back short or empty would otherwise pass for a fast one.
        if (notes.size() != static_cast<size_t>(state.range(0))) {
            state.SkipWithError("load gave the wrong list");
            break;
        }
        // The list is freed at the end of each pass, so the time includes its destruction.
        benchmark::DoNotOptimize(notes);
    }
}
BENCHMARK(BM_LoadNotes)->ArgNames({"notes"})->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
