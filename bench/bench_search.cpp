// The notes search as the notes list runs it on every keystroke: one query against the
// text and to-do items of every note, over 10 to 10 000 notes of mixed Chinese and Latin
// text. Prints the medians as a growth table after the run.
#include "core/search/note_search.h"
#include "core/search/unicode_tables.h"
#include "floor.h"

#include "sample_lines.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace pindrel;

namespace {

struct Note {
    std::string text;
    std::vector<std::string> todos;
};

const auto& lines = bench::SAMPLE_LINES;
const auto& todos = bench::SAMPLE_TODOS;

std::vector<Note> realistic_notes(int n) {
    std::vector<Note> notes(static_cast<std::size_t>(n));
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (auto& note : notes) {
        const auto count = 2 + next(4);
        for (std::uint32_t i = 0; i < count; ++i)
            note.text += std::string(lines[next(std::size(lines))]) + "\n";
        if (next(4) == 0) {
            for (std::uint32_t i = 0; i < 3 + next(4); ++i)
                note.todos.emplace_back(todos[next(std::size(todos))]);
        }
    }
    return notes;
}

// Arguments: number of notes, the query (an index into queries).
const char* const queries[] = {"wx", "weixin", "budget", "银行", "zzqx"};

void BM_Keystroke(benchmark::State& state) {
    const std::vector<Note> notes = realistic_notes(static_cast<int>(state.range(0)));
    const char* typed = queries[state.range(1)];
    std::size_t found = 0;
    for (auto _ : state) {
        const NoteQuery query(typed);
        found = 0;
        for (const Note& note : notes) {
            int best = -1;
            if (const auto m = query.match(note.text))
                best = rank_of(*m);
            for (const auto& todo : note.todos) {
                if (const auto m = query.match(todo); m && (best < 0 || rank_of(*m) < best))
                    best = rank_of(*m);
            }
            found += best >= 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(std::string(typed) + ": " + std::to_string(found) + " found");
}
BENCHMARK(BM_Keystroke)
    ->ArgNames({"notes", "query"})
    ->ArgsProduct({{10, 100, 1000, 10000}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Growth: each row's median, and in brackets its ratio to the row above (10 when the
    // cost grows with the number of notes and no faster).
    std::printf("\nSearch as you type: median ms per keystroke, tables of %zu bytes\n",
                unicode_tables::table_bytes());
    std::printf("%-7s", "notes");
    for (const char* q : queries)
        std::printf(" %-17s", q);
    std::printf("\n");
    std::vector<double> above(std::size(queries), 0);
    for (const int n : {10, 100, 1000, 10000}) {
        std::printf("%-7d", n);
        for (std::size_t q = 0; q < std::size(queries); ++q) {
            // The reporter keys a run by its function name and arguments run together.
            const auto it = reporter.medians_ms.find("BM_Keystrokenotes:" + std::to_string(n) +
                                                     "/query:" + std::to_string(q));
            if (it == reporter.medians_ms.end()) {
                std::printf(" %-17s", "-");
                continue;
            }
            char cell[32];
            if (above[q] > 0)
                std::snprintf(cell, sizeof cell, "%.3f (x%.1f)", it->second, it->second / above[q]);
            else
                std::snprintf(cell, sizeof cell, "%.3f", it->second);
            std::printf(" %-17s", cell);
            above[q] = it->second;
        }
        std::printf("\n");
    }
    return 0;
}
