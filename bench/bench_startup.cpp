// Start-up of the real program under Xvfb, warm (the data files exist and were read
// once before), from the start of the process to the first and to the last note on
// the screen, and its resident memory once the notes are up. The same is measured for
// xpad, a GTK sticky-note program, on the same display in the same run, the two
// programs' starts alternating, and the ratios are printed at the end, with what each
// note beyond the first costs (Pindrel also with 200 notes, against xpad with 20 in rounds
// of their own). With one note, a bare Qt window with a text editor takes its
// turn too: the floor below which only less of Qt goes. A note stored larger than
// the screen is measured against one of the screen's size and a small one.
#include "floor.h"
#include "harness.h"
#include "program_start.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

namespace e2e = pindrel::e2e;
using namespace std::chrono_literals;
using pindrel::bench::Clock;
using pindrel::bench::ms_since;

namespace {

using pindrel::bench::median;

// `bare_qt` is Qt's floor: a bare window with a text editor showing the
// note's text, nothing of Pindrel (bare_qt_window.cpp).
enum class Subject { pindrel, xpad, bare_qt };
const char* name_of(Subject s) {
    constexpr const char* NAMES[] = {"pindrel", "xpad", "bare_qt"};
    return NAMES[static_cast<int>(s)];
}

constexpr int SAMPLES = 10;
// The single note's start is compared with xpad's against a target close to the ratio
// measured; on a machine whose speed drifts, ten pairs leave its median a few hundredths
// off, so it takes more.
constexpr int ONE_NOTE_SAMPLES = 40;
constexpr QRgb DESKTOP = 0xFF3070B0u;
const QSize NOTE(340, 380);

// Notes cascade so that a strip of each of the top 20 stays visible; the cascade starts
// again every 20 notes, so that all of them lie on the screen.
QPoint note_position(int i) {
    const int k = i % 20;
    return {20 + 40 * k, 20 + 18 * k};
}

e2e::XServer& display() {
    static e2e::XServer x;
    static bool painted = false;
    if (!painted) {
        x.paint_root(QColor::fromRgb(DESKTOP));
        painted = true;
    }
    return x;
}

std::string note_text(int i) {
    return "Note " + std::to_string(i + 1) + ": milk, bread, 你好";
}

void prepare_pindrel(const e2e::Sandbox& home, int notes, QSize size = NOTE) {
    e2e::Json list = e2e::Json::array();
    for (int i = 0; i < notes; ++i) {
        const QPoint p = note_position(i);
        list.push_back({{"id", i + 1},
                        {"text", note_text(i)},
                        {"todos", e2e::Json::array()},
                        {"mode", "note"},
                        {"style", "skeuo"},
                        {"color", "yellow"},
                        {"pinned", true},
                        {"x", p.x()},
                        {"y", p.y()},
                        {"w", size.width()},
                        {"h", size.height()}});
    }
    e2e::write_text(home.data_dir() / "notes.json", list.dump(2));
    e2e::write_text(
        home.data_dir() / "config.json",
        e2e::Json{{"autostart", false}, {"style", "skeuo"}, {"color", "yellow"}, {"font", "auto"}}
            .dump(2));
}

// xpad keeps its settings in $XDG_CONFIG_HOME/xpad/default-style and each note in a
// pair of files, info-<id> (geometry, colours, whether hidden) and content-<id> (the
// text). Without default-style it shows a welcome window instead of the notes, and
// with its tray icon enabled but no tray it hides them.
void prepare_xpad(const e2e::Sandbox& home, int notes) {
    const e2e::fs::path dir = home.home() / "config" / "xpad";
    e2e::write_text(dir / "default-style",
                    "decorations 0\nheight 380\nwidth 340\nconfirm_destroy 1\nedit_lock 0\n"
                    "sticky_on_start 0\ntray_enabled 0\ntray_click_configuration 1\n"
                    "back rgb(255,238,153)\nuse_back 1\ntext rgb(0,0,0)\nuse_text 1\n"
                    "fontname Sans 9\ntoolbar 1\nauto_hide_toolbar 1\nscrollbar 1\n"
                    "buttons New, Delete, Separator, Cut, Copy, Paste, Separator, Undo, "
                    "Redo, Separator, Find\nautostart_wait_systray 0\nautostart_delay 0\n"
                    "autostart_new_pad 0\nautostart_display_pads 2\nhide_from_taskbar 0\n"
                    "hide_from_task_switcher 0\nline_numbering 0\n");
    for (int i = 0; i < notes; ++i) {
        const std::string id = "BENCH" + std::to_string(100 + i);
        const QPoint p = note_position(i);
        e2e::write_text(dir / ("content-" + id), note_text(i) + "\n");
        e2e::write_text(dir / ("info-" + id),
                        "width " + std::to_string(NOTE.width()) + "\nheight " +
                            std::to_string(NOTE.height()) + "\nx " + std::to_string(p.x()) +
                            "\ny " + std::to_string(p.y()) +
                            "\nfollow_font 1\nfollow_color 1\nsticky 0\nhidden 0\n"
                            "back rgb(255,238,153)\ntext rgb(0,0,0)\nfontname Sans 9\n"
                            "content content-" +
                            id + "\n");
    }
}

e2e::Process start(Subject s, const e2e::XServer& x, const e2e::Sandbox& home) {
    const auto env = pindrel::bench::start_env(x, home);
    const e2e::fs::path err = home.root() / "stderr.txt";
    if (s == Subject::bare_qt) {
        const QPoint p = note_position(0);
        return e2e::Process(PINDREL_BARE_QT_WINDOW,
                            {std::to_string(p.x()), std::to_string(p.y()),
                             std::to_string(NOTE.width()), std::to_string(NOTE.height()),
                             note_text(0)},
                            env, {}, err);
    }
    const e2e::fs::path exe = s == Subject::pindrel ? e2e::program_path() : "/usr/bin/xpad";
    return e2e::Process(exe, {}, env, {}, err);
}

bool dark(QRgb c) {
    return qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24;
}

// A point of `wins[k]` that no window above it covers, or nullopt.
std::optional<QPoint> visible_point(const std::vector<e2e::Window>& wins, std::size_t k) {
    const QRect r = wins[k].geometry.adjusted(20, 20, -20, -20);
    for (int y = r.top(); y <= r.bottom(); y += 8) {
        for (int x = r.left(); x <= r.right(); x += 8) {
            bool covered = false;
            for (std::size_t j = k + 1; j < wins.size() && !covered; ++j)
                covered = wins[j].geometry.contains(x, y);
            if (!covered)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// Resident memory by kind, from the kernel's figures for the process: anonymous (heap and
// private mappings), file pages (libraries, fonts) and shared memory (with MIT-SHM, the
// windows' pixels that the program and the X server both map). The proportional figure
// splits each shared page between the processes that map it; it is printed beside the
// resident one, never instead of it.
struct MemoryKinds {
    long anon_kb = 0, file_kb = 0, shmem_kb = 0, pss_kb = 0;
};

MemoryKinds memory_kinds(const e2e::Process& p) {
    return {p.proc_kb("status", "RssAnon"), p.proc_kb("status", "RssFile"),
            p.proc_kb("status", "RssShmem"), p.proc_kb("smaps_rollup", "Pss")};
}

struct Sample {
    double first_ms = 0;
    double last_ms = 0;
    long rss_kb = 0;
    MemoryKinds kinds;
};

// The mapped top-level windows of a process, bottom first. Each window is asked about
// once, when it is first seen viewable: asking about every window at every look (two
// round trips each) kept the X server busier than the program's own drawing with 200
// notes, and slowed the start being measured.
class WindowsOf {
public:
    WindowsOf(const e2e::XServer& x, pid_t pid) : _x(x), _pid(pid) {}

    std::vector<e2e::Window> now() {
        std::vector<e2e::Window> out;
        for (const unsigned long id : _x.top_level_ids()) {
            auto known = _known.find(id);
            if (known == _known.end()) {
                const std::optional<e2e::Window> w = _x.viewable(id);
                if (!w)
                    continue; // not viewable yet: looked at again next time
                known = _known.emplace(id, *w).first;
            }
            if (known->second.pid == _pid)
                out.push_back(known->second);
        }
        return out;
    }

private:
    const e2e::XServer& _x;
    pid_t _pid;
    std::map<unsigned long, e2e::Window> _known;
};

// Waits until `count` windows of the process are mapped and painted: a visible point of
// each shows neither the desktop nor the black of an unpainted or key-coloured window.
// It looks each time the X server tells of a window mapped or drawn, so a start is timed
// to the paint that showed it, not to the next look of a poll.
std::optional<Sample> measure(Subject s, const e2e::XServer& x, const e2e::Sandbox& home,
                              int count) {
    e2e::ScreenChanges changes(x);
    const auto t0 = Clock::now();
    e2e::Process p = start(s, x, home);
    WindowsOf windows(x, p.pid());
    std::map<unsigned long, Clock::time_point> shown;
    const auto deadline = t0 + 30s;
    while (static_cast<int>(shown.size()) < count && Clock::now() < deadline) {
        const auto wins = windows.now();
        for (std::size_t k = 0; k < wins.size(); ++k) {
            if (shown.count(wins[k].id) != 0)
                continue;
            const auto at = visible_point(wins, k);
            const QRgb c = at ? x.screenshot(QRect(*at, QSize(1, 1))).pixel(0, 0) : 0;
            if (!at || (c != DESKTOP && !dark(c)))
                shown[wins[k].id] = Clock::now();
        }
        if (static_cast<int>(shown.size()) < count)
            changes.wait(50ms); // the timeout only guards against an event missed
    }
    if (static_cast<int>(shown.size()) < count) {
        std::fprintf(stderr, "%s: %zu of %d notes shown; stderr:\n%s\n", name_of(s), shown.size(),
                     count, p.stderr_text().c_str());
        return std::nullopt;
    }
    Sample out;
    auto ms = [&](Clock::time_point t) { return ms_since(t0, t); };
    out.first_ms = ms(std::min_element(shown.begin(), shown.end(), [](auto& a, auto& b) {
                          return a.second < b.second;
                      })->second);
    out.last_ms = ms(std::max_element(shown.begin(), shown.end(), [](auto& a, auto& b) {
                         return a.second < b.second;
                     })->second);
    // Memory once the notes are up and their first work is done.
    std::this_thread::sleep_for(200ms);
    out.rss_kb = p.resident_kb();
    out.kinds = memory_kinds(p);
    p.stop();
    return out;
}

struct Kinds {
    double anon_mb = 0, file_mb = 0, shmem_mb = 0, pss_mb = 0;
};

struct Result {
    double first_ms, last_ms, rss_mb;
    Kinds kinds;
};
std::map<std::pair<Subject, int>, Result> results;

// The medians of a set of starts.
Result summarise(const std::vector<Sample>& samples) {
    std::vector<double> first, last, rss, anon, file, shmem, pss;
    auto mb = [](long kb) { return static_cast<double>(kb) / 1024.0; };
    for (const Sample& m : samples) {
        first.push_back(m.first_ms);
        last.push_back(m.last_ms);
        rss.push_back(mb(m.rss_kb));
        anon.push_back(mb(m.kinds.anon_kb));
        file.push_back(mb(m.kinds.file_kb));
        shmem.push_back(mb(m.kinds.shmem_kb));
        pss.push_back(mb(m.kinds.pss_kb));
    }
    return {median(first), median(last), median(rss),
            Kinds{median(anon), median(file), median(shmem), median(pss)}};
}
// By notes: Pindrel's time over xpad's, for each pair of starts taken one after the other.
std::map<int, std::vector<double>> paired_ratios;
// Pindrel's time with one note over the bare Qt window's, round by round.
std::vector<double> floor_ratios;

// The first cards Pindrel keeps between starts in its cache folder, by the folder, each
// with its inode: a start that draws from a card marks it used, one that missed writes a
// new file in its place. Card files alone (card-<hash>.bin): any other file there is no
// card, and one a start neither marks nor writes would tell a card read as one missed.
std::vector<std::pair<e2e::fs::path, ino_t>> kept_cards(const e2e::Sandbox& home) {
    std::vector<std::pair<e2e::fs::path, ino_t>> cards;
    std::error_code ec;
    for (e2e::fs::directory_iterator it(home.home() / "cache" / "pindrel", ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        struct stat st {};
        if (name.rfind("card-", 0) == 0 && it->path().extension() == ".bin" &&
            ::stat(it->path().c_str(), &st) == 0)
            cards.emplace_back(it->path(), st.st_ino);
    }
    // In the order of their names, as the folder's order may change between listings.
    std::sort(cards.begin(), cards.end());
    return cards;
}
// Whether the warm starts drew their first cards from the kept ones, by notes.
std::map<int, bool> cards_from_file;

// A start that a benchmark takes again and again: a program with its notes in its home.
struct Start {
    Subject subject;
    int notes;
    const e2e::Sandbox* home;
};

bool xpad_installed(benchmark::State& state) {
    if (e2e::fs::exists("/usr/bin/xpad"))
        return true;
    state.SkipWithError("xpad is not installed (scripts/install-deps.sh)");
    return false;
}

// Each start once, for the caches and either program's first-run work; false (the
// benchmark skipped) when a start's notes did not appear.
bool warm_up(benchmark::State& state, const e2e::XServer& x, const std::vector<Start>& starts) {
    for (const Start& start : starts)
        if (!measure(start.subject, x, *start.home, start.notes)) {
            state.SkipWithError("the notes did not appear");
            return false;
        }
    return true;
}

// One round: each start once, the `round`th first and on in turn, so that a change of the
// machine's load between rounds hits every start alike. The samples go to `samples`, by
// start; false (the benchmark skipped) when a start's notes did not appear.
bool take_round(benchmark::State& state, const e2e::XServer& x, const std::vector<Start>& starts,
                int round, std::vector<std::vector<Sample>>& samples) {
    samples.resize(starts.size());
    for (std::size_t j = 0; j < starts.size(); ++j) {
        const std::size_t k = (static_cast<std::size_t>(round) + j) % starts.size();
        const Start& start = starts[k];
        auto sample = measure(start.subject, x, *start.home, start.notes);
        if (!sample) {
            state.SkipWithError("the notes did not appear");
            return false;
        }
        samples[k].push_back(*sample);
    }
    return true;
}

// One start of each program per iteration, in rotating order, so that a change of the
// machine's load between samples hits each alike. The iteration time is Pindrel's.
void BM_startup(benchmark::State& state, int notes) {
    if (!xpad_installed(state))
        return;
    e2e::XServer& x = display();
    e2e::Sandbox pindrel_home, xpad_home, bare_qt_home;
    prepare_pindrel(pindrel_home, notes);
    prepare_xpad(xpad_home, notes);
    std::vector<Start> starts = {{Subject::pindrel, notes, &pindrel_home},
                                 {Subject::xpad, notes, &xpad_home}};
    // Qt's floor is a single window: it takes its turn in the rounds of one note.
    if (notes == 1)
        starts.push_back({Subject::bare_qt, notes, &bare_qt_home});
    if (!warm_up(state, x, starts))
        return;
    // The warm-up kept the first cards; set back in time, so that the warm starts show
    // whether they read them.
    const auto long_ago = e2e::fs::file_time_type::clock::now() - std::chrono::hours(24);
    const auto cards = kept_cards(pindrel_home);
    for (const auto& card : cards)
        e2e::fs::last_write_time(card.first, long_ago);
    std::vector<std::vector<Sample>> samples;
    int round = 0;
    for (auto _ : state) {
        if (!take_round(state, x, starts, round++, samples))
            return;
        paired_ratios[notes].push_back(samples[0].back().last_ms / samples[1].back().last_ms);
        if (starts.size() > 2)
            floor_ratios.push_back(samples[0].back().last_ms / samples[2].back().last_ms);
        state.SetIterationTime(samples[0].back().last_ms / 1000.0);
    }
    std::error_code ec;
    cards_from_file[notes] = !cards.empty() && kept_cards(pindrel_home) == cards &&
                             std::all_of(cards.begin(), cards.end(), [&](const auto& card) {
                                 return e2e::fs::last_write_time(card.first, ec) > long_ago;
                             });
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const Result r = summarise(samples[k]);
        results[{starts[k].subject, notes}] = r;
        const std::string prefix = name_of(starts[k].subject);
        state.counters[prefix + "_first_ms"] = r.first_ms;
        state.counters[prefix + "_last_ms"] = r.last_ms;
        state.counters[prefix + "_rss_MB"] = r.rss_mb;
    }
}

// What each note beyond the first costs with many notes: Pindrel with 200 against xpad
// with 20 (xpad takes seconds for each of many notes). A round is four starts, each
// program with its many notes and with one, in rotating order: a round's figures come
// from one moment of a machine whose speed drifts, where starts taken minutes apart, in
// other benchmarks, would compare a fast moment with a slow one.
constexpr int MANY = 200, THEIR_MANY = 20;
std::vector<double> per_note_ratios; // start-up per note, Pindrel's over xpad's, by round
std::optional<std::array<Result, 4>> per_note_results; // in the order of `PER_NOTE_STARTS`
const std::pair<Subject, int> PER_NOTE_STARTS[] = {{Subject::pindrel, MANY},
                                                   {Subject::pindrel, 1},
                                                   {Subject::xpad, THEIR_MANY},
                                                   {Subject::xpad, 1}};

// What each note beyond the first adds to `many` against `one`, of a start with `notes`.
double beyond_first(double many, double one, int notes) {
    return (many - one) / (notes - 1);
}

void BM_per_note(benchmark::State& state) {
    if (!xpad_installed(state))
        return;
    e2e::XServer& x = display();
    constexpr std::size_t n = std::size(PER_NOTE_STARTS);
    std::array<e2e::Sandbox, n> homes;
    std::vector<Start> starts;
    for (std::size_t k = 0; k < n; ++k) {
        const auto [s, notes] = PER_NOTE_STARTS[k];
        if (s == Subject::pindrel)
            prepare_pindrel(homes[k], notes);
        else
            prepare_xpad(homes[k], notes);
        starts.push_back({s, notes, &homes[k]});
    }
    if (!warm_up(state, x, starts))
        return;
    std::vector<std::vector<Sample>> samples;
    int round = 0;
    for (auto _ : state) {
        if (!take_round(state, x, starts, round++, samples))
            return;
        const double ours =
            beyond_first(samples[0].back().last_ms, samples[1].back().last_ms, MANY);
        const double theirs =
            beyond_first(samples[2].back().last_ms, samples[3].back().last_ms, THEIR_MANY);
        per_note_ratios.push_back(ours / theirs);
        state.SetIterationTime(samples[0].back().last_ms / 1000.0);
    }
    std::array<Result, n> medians;
    for (std::size_t k = 0; k < n; ++k)
        medians[k] = summarise(samples[k]);
    per_note_results = medians;
    state.counters["pindrel_200_last_ms"] = medians[0].last_ms;
    state.counters["xpad_20_last_ms"] = medians[2].last_ms;
}

// One note stored at each size, the starts rotating through the sizes: what a note
// stored larger than the screen costs against one of the screen's size.
const QSize SIZES[] = {NOTE, QSize(1280, 800), QSize(20000, 20000)};
std::map<int, Result> size_results; // by width

void BM_note_size(benchmark::State& state) {
    e2e::XServer& x = display();
    std::vector<std::unique_ptr<e2e::Sandbox>> homes;
    std::vector<Start> starts;
    for (const QSize size : SIZES) {
        homes.push_back(std::make_unique<e2e::Sandbox>());
        prepare_pindrel(*homes.back(), 1, size);
        starts.push_back({Subject::pindrel, 1, homes.back().get()});
    }
    if (!warm_up(state, x, starts))
        return;
    constexpr std::size_t n = std::size(SIZES);
    std::vector<std::vector<Sample>> samples;
    int round = 0;
    for (auto _ : state) {
        if (!take_round(state, x, starts, round++, samples))
            return;
        state.SetIterationTime(samples[n - 1].back().last_ms / 1000.0);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const Result r = summarise(samples[k]);
        size_results[SIZES[k].width()] = r;
        const std::string prefix = "w" + std::to_string(SIZES[k].width());
        state.counters[prefix + "_ms"] = r.last_ms;
        state.counters[prefix + "_rss_MB"] = r.rss_mb;
    }
}

// A target of 0 prints the ratio without one.
void print_ratio(const char* what, double ours, double theirs, double target, const char* unit) {
    const double ratio = ours / theirs;
    std::printf("%-28s pindrel %8.1f %s   xpad %8.1f %s   ratio %.2f", what, ours, unit, theirs,
                unit, ratio);
    if (target > 0)
        std::printf(" (target <= %.2f) %s", target, ratio <= target ? "met" : "MISSED");
    std::printf("\n");
}

// A ratio between two of Pindrel's own figures; a target of 0 prints it without one.
void print_own_ratio(const char* what, double ours, double single, double target) {
    const double ratio = ours / single;
    std::printf("%-28s %8.1f ms   1 note %8.1f ms   ratio %.2f", what, ours, single, ratio);
    if (target > 0)
        std::printf(" (target <= %.2f) %s", target, ratio <= target ? "met" : "MISSED");
    std::printf("\n");
}

void print_size_ratio(const char* what, double ours, double theirs, double target,
                      const char* unit) {
    const double ratio = ours / theirs;
    std::printf("%-34s 20000x20000 %8.1f %s   1280x800 %8.1f %s   ratio %.2f (target <= %.2f) %s\n",
                what, ours, unit, theirs, unit, ratio, target, ratio <= target ? "met" : "MISSED");
}

// The median of `ratios` and their middle half, after `what`.
void print_spread(const char* what, std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    if (ratios.size() >= 4)
        std::printf("%-28s median %.2f, middle half %.2f to %.2f\n", what, median(ratios),
                    ratios[ratios.size() / 4], ratios[ratios.size() * 3 / 4]);
}

// Pindrel with `notes` against xpad with 20: what each note beyond the first costs, by the
// medians given, against the targets.
void print_per_note_ratios(int notes, const Result& ours, const Result& ours_one,
                           const Result& theirs, const Result& theirs_one) {
    const double ours_mb = beyond_first(ours.rss_mb, ours_one.rss_mb, notes);
    const double theirs_mb = beyond_first(theirs.rss_mb, theirs_one.rss_mb, THEIR_MANY);
    const double ours_ms = beyond_first(ours.last_ms, ours_one.last_ms, notes);
    const double theirs_ms = beyond_first(theirs.last_ms, theirs_one.last_ms, THEIR_MANY);
    std::printf("pindrel %3d notes against xpad %d: memory per note ratio %.2f (target <= 1.00) "
                "%s, start-up per note ratio %.2f (target <= 0.50) %s\n",
                notes, THEIR_MANY, ours_mb / theirs_mb, ours_mb <= theirs_mb ? "met" : "MISSED",
                ours_ms / theirs_ms, ours_ms <= 0.5 * theirs_ms ? "met" : "MISSED");
}

void print_summary() {
    auto get = [](Subject s, int n) -> const Result* {
        auto it = results.find({s, n});
        return it == results.end() ? nullptr : &it->second;
    };
    std::printf("\nMedians of warm starts of each, alternating, on one display (%d with 1 note, "
                "%d with more):\n",
                ONE_NOTE_SAMPLES, SAMPLES);
    const Result* one = get(Subject::pindrel, 1);
    const Result* xpad_one = get(Subject::xpad, 1);
    if (one && xpad_one) {
        print_ratio("start-up, 1 note", one->last_ms, xpad_one->last_ms, 0.55, "ms");
        print_spread("  the same, pair by pair", paired_ratios[1]);
        print_ratio("resident memory, 1 note", one->rss_mb, xpad_one->rss_mb, 1.0, "MB");
        std::printf("first card drawn from the one kept by the start before: %s\n",
                    cards_from_file[1] ? "yes" : "NO");
    }
    if (const Result* floor = get(Subject::bare_qt, 1); floor && one && xpad_one) {
        std::printf("%-28s bare Qt %8.1f ms   xpad %8.1f ms   ratio %.2f; pindrel at %.2f x the "
                    "bare Qt window's\n",
                    "start-up, bare window", floor->last_ms, xpad_one->last_ms,
                    floor->last_ms / xpad_one->last_ms, one->last_ms / floor->last_ms);
        print_spread("  pindrel over it, by round", floor_ratios);
    }
    const Result* twenty = get(Subject::pindrel, 20);
    const Result* xpad_twenty = get(Subject::xpad, 20);
    if (twenty && xpad_twenty) {
        print_ratio("start-up, first of 20 notes", twenty->first_ms, xpad_twenty->first_ms, 0,
                    "ms");
        print_ratio("start-up, last of 20 notes", twenty->last_ms, xpad_twenty->last_ms, 0.9, "ms");
        print_ratio("resident memory, 20 notes", twenty->rss_mb, xpad_twenty->rss_mb, 0, "MB");
    }
    if (one && twenty) {
        std::printf("\nAgainst Pindrel's own start with 1 note:\n");
        print_own_ratio("first of 20 notes on screen", twenty->first_ms, one->last_ms, 1.2);
        print_own_ratio("last of 20 notes on screen", twenty->last_ms, one->last_ms, 0);
    }
    // What each note beyond the first adds, from the starts with 1 and 20 notes.
    if (one && xpad_one) {
        std::printf("\nPer note beyond the first (to the last note on screen):\n");
        std::printf("%-12s %14s %14s\n", "", "memory MB", "start-up ms");
        // Each start with n notes of each program against its own start with one.
        auto per_note = [&](auto&& print) {
            for (const auto& [s, base] :
                 {std::pair{Subject::pindrel, one}, std::pair{Subject::xpad, xpad_one}})
                if (const Result* r = get(s, 20))
                    print(s, 20, *r, *base,
                          [](double a, double b) { return beyond_first(a, b, 20); });
        };
        per_note([](Subject s, int n, const Result& r, const Result& base, auto per) {
            std::printf("%-7s %4d %14.3f %14.2f\n", name_of(s), n, per(r.rss_mb, base.rss_mb),
                        per(r.last_ms, base.last_ms));
        });
        std::printf("\nMemory per note beyond the first, by kind (MB): anonymous, file, shared "
                    "memory (the windows' pixels under MIT-SHM), resident; proportional beside\n");
        per_note([](Subject s, int n, const Result& r, const Result& base, auto per) {
            std::printf("%-7s %4d   anon %6.3f   file %6.3f   shmem %6.3f   resident %6.3f   "
                        "proportional %6.3f\n",
                        name_of(s), n, per(r.kinds.anon_mb, base.kinds.anon_mb),
                        per(r.kinds.file_mb, base.kinds.file_mb),
                        per(r.kinds.shmem_mb, base.kinds.shmem_mb), per(r.rss_mb, base.rss_mb),
                        per(r.kinds.pss_mb, base.kinds.pss_mb));
        });
        if (twenty && xpad_twenty)
            print_per_note_ratios(20, *twenty, *one, *xpad_twenty, *xpad_one);
    }
    // Pindrel with many notes, each figure against a start of the same round.
    if (per_note_results) {
        const auto& r = *per_note_results;
        std::printf("\nWith more notes, medians of %d rounds of four starts, each program with its "
                    "notes and with one, in turn:\n",
                    SAMPLES);
        std::printf("%-12s %12s %12s %14s %14s\n", "", "notes ms", "1 note ms", "per note ms",
                    "per note MB");
        for (const std::size_t i : {0, 2}) {
            const auto [s, notes] = PER_NOTE_STARTS[i];
            std::printf("%-7s %4d %12.1f %12.1f %14.2f %14.3f\n", name_of(s), notes, r[i].last_ms,
                        r[i + 1].last_ms, beyond_first(r[i].last_ms, r[i + 1].last_ms, notes),
                        beyond_first(r[i].rss_mb, r[i + 1].rss_mb, notes));
        }
        const auto per = [&](double Kinds::*kind) {
            return beyond_first(r[0].kinds.*kind, r[1].kinds.*kind, MANY);
        };
        std::printf("pindrel %d, by kind (MB): anon %6.3f   file %6.3f   shmem %6.3f   "
                    "proportional %6.3f\n",
                    MANY, per(&Kinds::anon_mb), per(&Kinds::file_mb), per(&Kinds::shmem_mb),
                    per(&Kinds::pss_mb));
        print_per_note_ratios(MANY, r[0], r[1], r[2], r[3]);
        print_spread("  start-up per note, round by round:", per_note_ratios);
    }
    if (size_results.size() == std::size(SIZES)) {
        const Result& small = size_results[NOTE.width()];
        const Result& screen = size_results[1280];
        const Result& huge = size_results[20000];
        std::printf("\nMedians of %d warm starts of one note at each size, rotating:\n", SAMPLES);
        std::printf("%-34s 340x380 %.1f ms, %.1f MB\n", "small note", small.last_ms, small.rss_mb);
        print_size_ratio("start-up, note stored 20000x20000", huge.last_ms, screen.last_ms, 1.1,
                         "ms");
        print_size_ratio("resident memory, 20000x20000", huge.rss_mb, screen.rss_mb, 1.05, "MB");
    }
}

} // namespace

// The repetitions are fixed here: each iteration is one start of each program, and the
// counters are medians over them.
BENCHMARK_CAPTURE(BM_startup, 1_note, 1)
    ->UseManualTime()
    ->Iterations(ONE_NOTE_SAMPLES)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_startup, 20_notes, 20)
    ->UseManualTime()
    ->Iterations(SAMPLES)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_per_note)
    ->UseManualTime()
    ->Iterations(SAMPLES)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_note_size)
    ->UseManualTime()
    ->Iterations(SAMPLES)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    return 0;
}
