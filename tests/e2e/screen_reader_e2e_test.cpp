// A screen reader's view of the real program, through AT-SPI on a private session bus:
// the tree of a to-do note (names, roles, states), items worked through their actions
// with the notes file following, and the events of the list, the pin and the mode.
#include "harness.h"

#include <gtest/gtest.h>
#include <sstream>

namespace pindrel::e2e {
namespace {

// pyatspi is Debian's python3-pyatspi, installed for Debian's own interpreter.
const fs::path PYTHON = "/usr/bin/python3";
const fs::path PROBE = PINDREL_SCREEN_READER_PROBE;

const QPoint NOTE(100, 80);
const QPoint PIN(236, 23);              // the pin button's centre, window pixels
const QPoint ENTRY(22 + 148, 318 + 19); // the input line under the list

// A private session bus with the accessibility bus launcher on it: the launcher starts
// the accessibility bus and its registry, as a desktop session does.
class AccessibilityBus {
public:
    AccessibilityBus(const XServer& x, const Sandbox& home) {
        _env = home.env();
        for (const auto& [k, v] : x.env())
            _env[k] = v;
        const fs::path run = home.root() / "run";
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all);
        _env["XDG_RUNTIME_DIR"] = run.string();
        _env["GSETTINGS_BACKEND"] = "memory";
        _env["AT_SPI_BUS_ADDRESS"] = std::nullopt;

        const fs::path address = home.root() / "session-bus.txt";
        _session = std::make_unique<Process>(
            "/usr/bin/dbus-daemon",
            std::vector<std::string>{"--session", "--nofork", "--print-address=1"}, _env, address,
            home.root() / "session-bus.err");
        std::string line;
        if (!wait_until(
                [&] {
                    const std::string text = read_text(address).value_or("");
                    line = text.substr(0, text.find('\n'));
                    return text.find('\n') != std::string::npos && !line.empty();
                },
                20s))
            throw std::runtime_error("the session bus did not start");
        _env["DBUS_SESSION_BUS_ADDRESS"] = line;
        _launcher = std::make_unique<Process>("/usr/libexec/at-spi-bus-launcher",
                                              std::vector<std::string>{"--launch-immediately"},
                                              _env, fs::path{}, home.root() / "launcher.err");
    }

    // The display, the home and the buses, for every process of the test.
    const EnvChanges& env() const { return _env; }

private:
    EnvChanges _env;
    std::unique_ptr<Process> _session, _launcher;
};

class ScreenReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Json note = {{"id", 1},
                     {"text", "body"},
                     {"todos", Json::array({{{"text", "milk"}, {"done", false}},
                                            {{"text", "eggs"}, {"done", true}}})},
                     {"mode", "todo"},
                     {"style", "skeuo"},
                     {"color", "yellow"},
                     {"pinned", true},
                     {"x", NOTE.x()},
                     {"y", NOTE.y()},
                     {"w", 340},
                     {"h", 380}};
        write_text(notes(), Json::array({note}).dump(2));
    }

    fs::path notes() const { return home.data_dir() / "notes.json"; }

    // Runs the probe with `args` to its end; its standard output, or nullopt when it
    // failed (the reason goes to `why`).
    std::optional<std::string> probe(const std::vector<std::string>& args) {
        static int runs = 0;
        const std::string n = std::to_string(++runs);
        const fs::path out = home.root() / ("probe-" + n + ".out");
        std::vector<std::string> all{PROBE.string()};
        all.insert(all.end(), args.begin(), args.end());
        Process p(PYTHON, all, bus.env(), out, home.root() / ("probe-" + n + ".err"));
        const std::optional<int> status = p.wait(60s);
        if (status != 0) {
            why = "probe " + args.front() + ": " + p.stderr_text();
            return std::nullopt;
        }
        return read_text(out);
    }

    // The accessible tree of the program, once it shows a note whose list has `items`
    // items; null on timeout.
    Json tree_with_items(pid_t pid, std::size_t items) {
        Json tree;
        wait_until(
            [&] {
                const std::optional<std::string> out = probe({"tree", std::to_string(pid)});
                if (!out)
                    return false;
                tree = Json::parse(*out, nullptr, false);
                const Json* list = find(tree, "list", "待办事项");
                return list && (*list)["children"].size() == items;
            },
            60s);
        return tree;
    }

    // The first node of `node`'s tree with this role and name.
    static const Json* find(const Json& node, const std::string& role, const std::string& name) {
        if (!node.is_object())
            return nullptr;
        if (node.value("role", "") == role && node.value("name", "") == name)
            return &node;
        const auto children = node.find("children");
        if (children == node.end())
            return nullptr;
        for (const Json& c : *children)
            if (const Json* hit = find(c, role, name))
                return hit;
        return nullptr;
    }
    static bool has_state(const Json& node, const std::string& state) {
        for (const Json& s : node["states"])
            if (s == state)
                return true;
        return false;
    }

    // The events heard so far, one per line.
    std::vector<Json> events() const {
        std::vector<Json> out;
        std::istringstream in(read_text(home.root() / "events.txt").value_or(""));
        for (std::string line; std::getline(in, line);)
            if (Json e = Json::parse(line, nullptr, false); e.is_object())
                out.push_back(std::move(e));
        return out;
    }
    bool heard(const std::string& type, const std::string& source, int detail1,
               const std::optional<std::string>& child = std::nullopt) const {
        for (const Json& e : events())
            if (e.value("type", "") == type && e["source"] == source &&
                e.value("detail1", -2) == detail1 && (!child || e["child"] == *child))
                return true;
        return false;
    }
    std::string heard_all() const { return read_text(home.root() / "events.txt").value_or(""); }

    Json stored_todos() const {
        const Json record = stored_record(notes(), 1);
        return record.is_object() ? record.value("todos", Json()) : Json();
    }

    XServer x;
    Sandbox home;
    AccessibilityBus bus{x, home};
    std::string why;
};

TEST_F(ScreenReaderTest, ReadsAToDoNoteWorksItsItemsAndHearsTheChanges) {
    // The listener is there before the program, as a screen reader is: the program
    // learns which events are wanted when it joins the bus.
    Process listener(PYTHON, {PROBE.string(), "listen", "110"}, bus.env(),
                     home.root() / "events.txt", home.root() / "listener.err");
    ASSERT_TRUE(wait_until([&] { return heard_all().rfind("listening\n", 0) == 0; }, 30s))
        << read_text(home.root() / "listener.err").value_or("");

    EnvChanges env = bus.env();
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    Process app = start_program(x, home, env);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 1)) << app.stderr_text();

    const Json tree = tree_with_items(app.pid(), 2);
    ASSERT_TRUE(find(tree, "list", "待办事项")) << why << "\n" << tree.dump(1);

    // The program shows one window, named after its note: the hidden window that owns
    // the notes is not there.
    ASSERT_EQ(tree["children"].size(), 1u) << tree.dump(1);
    const Json& frame = tree["children"][0];
    EXPECT_EQ(frame["role"], "frame");
    EXPECT_EQ(frame["name"], "待办 · 2 项");

    // The items, in list order, with their done state as the checked state and their
    // actions.
    const Json& items = (*find(frame, "list", "待办事项"))["children"];
    const std::vector<std::pair<std::string, bool>> expected{{"milk", false}, {"eggs", true}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Json& item = items[i];
        EXPECT_EQ(item["name"], expected[i].first);
        EXPECT_EQ(item["role"], "list item");
        EXPECT_EQ(has_state(item, "checked"), expected[i].second) << expected[i].first;
        EXPECT_TRUE(has_state(item, "showing")) << expected[i].first;
        EXPECT_EQ(item["actions"], Json::array({"Toggle", "Edit", "Delete"}));
    }

    // The card's controls, with the pin a two-state control and the mode a choice.
    const Json* pin = find(frame, "check box", "置顶");
    ASSERT_TRUE(pin) << frame.dump(1);
    EXPECT_TRUE(has_state(*pin, "checked"));
    const Json* todo_segment = find(frame, "radio button", "待办");
    ASSERT_TRUE(todo_segment);
    EXPECT_TRUE(has_state(*todo_segment, "checked"));
    EXPECT_TRUE(find(frame, "push button", "关闭"));

    // The input line holds its prompt as a description, not as its text.
    const Json* entry = find(frame, "text", "添加待办");
    ASSERT_TRUE(entry);
    EXPECT_EQ((*entry)["text"], "");
    EXPECT_EQ(entry->value("description", ""), "＋ 添加待办，回车确认");

    // Ticking through the action is stored and announced.
    ASSERT_TRUE(probe({"act", std::to_string(app.pid()), "list item", "milk", "Toggle"})) << why;
    EXPECT_TRUE(wait_until([&] { return stored_todos()[0].value("done", false); }, 10s))
        << stored_todos().dump();
    EXPECT_TRUE(wait_until([&] { return heard("object:state-changed:checked", "milk", 1); }, 20s))
        << heard_all();

    // Deleting through the action: the list announces the item gone.
    ASSERT_TRUE(probe({"act", std::to_string(app.pid()), "list item", "eggs", "Delete"})) << why;
    EXPECT_TRUE(wait_until([&] { return stored_todos().size() == 1; }, 10s))
        << stored_todos().dump();
    EXPECT_TRUE(wait_until(
        [&] { return heard("object:children-changed:remove", "待办事项", -1, "eggs"); }, 20s))
        << heard_all();

    // An item typed into the input line is announced as it comes.
    const QPoint entry_at = NOTE + ENTRY;
    ASSERT_EQ(x.click_to_focus(entry_at, x.wait_for_windows(app.pid(), 1)->front()), 0);
    ASSERT_EQ(x.xdotool({"type", "--delay", "30", "tea"}), 0);
    ASSERT_EQ(x.xdotool({"key", "Return"}), 0);
    EXPECT_TRUE(wait_until([&] { return stored_todos().size() == 2; }, 10s))
        << stored_todos().dump();
    EXPECT_TRUE(
        wait_until([&] { return heard("object:children-changed:add", "待办事项", 2, "tea"); }, 20s))
        << heard_all();

    // A click on the pin: stored, and its state change is heard.
    const QPoint pin_at = NOTE + PIN;
    ASSERT_EQ(x.click(pin_at), 0);
    EXPECT_TRUE(wait_until([&] { return !stored_record(notes(), 1).value("pinned", true); }, 10s));
    EXPECT_TRUE(wait_until([&] { return heard("object:state-changed:checked", "置顶", 0); }, 20s))
        << heard_all();

    // The mode through the other segment's action: both segments announce their state.
    ASSERT_TRUE(probe({"act", std::to_string(app.pid()), "radio button", "便签", "Press"})) << why;
    EXPECT_TRUE(
        wait_until([&] { return stored_record(notes(), 1).value("mode", "") == "note"; }, 10s));
    EXPECT_TRUE(wait_until(
        [&] {
            return heard("object:state-changed:checked", "便签", 1) &&
                   heard("object:state-changed:checked", "待办", 0);
        },
        20s))
        << heard_all();
}

TEST_F(ScreenReaderTest, ReadsATextNoteAndItsListOnceItShowsIt) {
    // A text note makes its list only when first needed: a reader finds the input line
    // out of sight all the same, and the list once the note shows it.
    Json record = stored_record(notes(), 1);
    record["mode"] = "note";
    write_text(notes(), Json::array({record}).dump(2));
    EnvChanges env = bus.env();
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    Process app = start_program(x, home, env);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 1)) << app.stderr_text();

    Json tree;
    const Json* entry = nullptr;
    wait_until(
        [&] {
            const std::optional<std::string> out = probe({"tree", std::to_string(app.pid())});
            tree = out ? Json::parse(*out, nullptr, false) : Json();
            entry = find(tree, "text", "添加待办");
            return entry != nullptr;
        },
        60s);
    ASSERT_TRUE(entry) << why << "\n" << tree.dump(1);
    ASSERT_EQ(tree["children"].size(), 1u) << tree.dump(1);
    EXPECT_EQ(tree["children"][0]["name"], "body");
    EXPECT_FALSE(has_state(*entry, "showing")) << entry->dump();
    EXPECT_EQ(entry->value("description", ""), "＋ 添加待办，回车确认");

    ASSERT_TRUE(probe({"act", std::to_string(app.pid()), "radio button", "待办", "Press"})) << why;
    const Json shown = tree_with_items(app.pid(), 2);
    ASSERT_TRUE(find(shown, "list", "待办事项")) << why << "\n" << shown.dump(1);
    EXPECT_EQ(shown["children"][0]["name"], "待办 · 2 项");
    const Json* shown_entry = find(shown, "text", "添加待办");
    ASSERT_TRUE(shown_entry);
    EXPECT_TRUE(has_state(*shown_entry, "showing")) << shown_entry->dump();
    EXPECT_EQ(stored_record(notes(), 1).value("mode", ""), "todo");
}

TEST_F(ScreenReaderTest, ReadsTheNotesListsRowsAndHearsItsSelection) {
    Json closed =
        Json::array({Json{{"closed_at", "2027-01-02T10:00:00"},
                          {"note", paper_note(2, "Old plans", QRect(500, 80, 340, 380))}}});
    write_text(home.data_dir() / "notes.closed.json", closed.dump(2));
    Process listener(PYTHON, {PROBE.string(), "listen", "110"}, bus.env(),
                     home.root() / "events.txt", home.root() / "listener.err");
    ASSERT_TRUE(wait_until([&] { return heard_all().rfind("listening\n", 0) == 0; }, 30s))
        << read_text(home.root() / "listener.err").value_or("");
    EnvChanges env = bus.env();
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    Process app = start_program(x, home, env);
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    ASSERT_EQ(x.click_to_focus(NOTE + ENTRY, wins->front()), 0);
    ASSERT_EQ(x.xdotool({"key", "ctrl+f"}), 0);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 2)) << "no list";

    Json tree;
    const Json* rows = nullptr;
    wait_until(
        [&] {
            const std::optional<std::string> out = probe({"tree", std::to_string(app.pid())});
            tree = out ? Json::parse(*out, nullptr, false) : Json();
            rows = find(tree, "list", "便条");
            return rows && (*rows)["children"].size() == 2;
        },
        60s);
    ASSERT_TRUE(rows) << why << "\n" << tree.dump(1);
    ASSERT_TRUE(find(tree, "frame", "便条列表")) << tree.dump(1);
    ASSERT_EQ((*rows)["children"].size(), 2u) << rows->dump(1);
    const Json& first = (*rows)["children"][0];
    const Json& second = (*rows)["children"][1];
    EXPECT_EQ(first["name"], "待办 · 1/2 项");
    EXPECT_EQ(first["role"], "list item");
    EXPECT_TRUE(has_state(first, "selected")) << first.dump();
    EXPECT_EQ(second["name"], "Old plans，已关闭");
    EXPECT_TRUE(find(tree, "text", "搜索便条")) << tree.dump(1);

    // Down from the field: the next row is selected, and a reader hears it.
    ASSERT_EQ(x.xdotool({"key", "Down"}), 0);
    EXPECT_TRUE(wait_until(
        [&] { return heard("object:state-changed:selected", "Old plans，已关闭", 1); }, 20s))
        << heard_all();
}

} // namespace
} // namespace pindrel::e2e
