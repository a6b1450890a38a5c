#include "wine_fixture.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <sstream>

namespace pindrel::e2e {

namespace {

// The Chinese characters the tests type, each with the pinyin that composes it.
const std::vector<std::pair<std::string, std::string>> PINYIN = {
    {"春", "chun"}, {"眠", "mian"}, {"不", "bu"}, {"觉", "jue"}, {"晓", "xiao"}};

fs::path compose_file() {
    return fs::path("home") / "XCompose";
}

// Binds the Compose key to a keycode without symbols, before any program reads the map.
void bind_compose_key(Display* dpy) {
    int low = 0, high = 0, per = 0;
    XDisplayKeycodes(dpy, &low, &high);
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(low), high - low + 1, &per);
    int free_code = 0;
    for (int code = high; code >= low && free_code == 0; --code) {
        bool empty = true;
        for (int i = 0; i < per; ++i)
            empty &= map[(code - low) * per + i] == NoSymbol;
        if (empty)
            free_code = code;
    }
    XFree(map);
    if (free_code == 0)
        throw std::runtime_error("no free keycode for the Compose key");
    KeySym multi = XK_Multi_key;
    XChangeKeyboardMapping(dpy, free_code, 1, &multi, 1);
    XSync(dpy, False);
}

fs::path probe_path() {
    return fs::path(PINDREL_WINDOWS_EXE).parent_path() / "pindrel_window_probe.exe";
}

} // namespace

void WineProgram::set_up_suite(QSize screen, int dpi) {
    try {
        make_suite(screen, dpi);
    } catch (...) {
        // The failure is the suite's; its tests then fail in SetUp, and nothing half made
        // is left running or on disk.
        TearDownTestSuite();
        throw;
    }
}

void WineProgram::make_suite(QSize screen, int dpi) {
    _x = new XServer(screen);
    bind_compose_key(_x->connection());
    _prefix = new WinePrefix(*_x);
    // Before the services boot, so that they and the program see the same density.
    if (dpi != 96 && _prefix->run({"reg", "add", R"(HKCU\Control Panel\Desktop)", "/v", "LogPixels",
                                   "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f"}) != 0)
        throw std::runtime_error("the prefix's LogPixels could not be set");
    _prefix->end_all(); // the value is stored when the server ends
    _services = new WinePrefix::Services(_prefix->boot_services(probe_path()));
    std::string table;
    for (const auto& [text, pinyin] : PINYIN) {
        table += "<Multi_key>";
        for (char c : pinyin)
            table += std::string(" <") + c + ">";
        table += " : \"" + text + "\"\n";
    }
    write_text(_prefix->root() / compose_file(), table);
}

void WineProgram::TearDownTestSuite() {
    // Ended through the server first: a server killed before its processes leaves them
    // running without one.
    if (_prefix)
        _prefix->end_all();
    delete _services;
    _services = nullptr;
    delete _prefix;
    _prefix = nullptr;
    delete _x;
    _x = nullptr;
}

void WineProgram::SetUp() {
    ASSERT_TRUE(_services) << "no Wine prefix with its services to run the program in";
    ASSERT_TRUE(fs::exists(exe())) << exe();
    std::error_code ec;
    fs::remove_all(prefix().data_dir(), ec);
    prefix().run({"reg", "delete", R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Run)", "/v",
                  "Pindrel", "/f"});
    x().paint_root(QColor("#3070B0"));
    pointer({5, 5});
}

void WineProgram::TearDown() {
    if (!_services)
        return;
    // The test's processes are killed by now; the services stay. Nothing of this test
    // stays on the screen, and its mutex is gone once its windows are.
    EXPECT_TRUE(wait_until([&] { return shown().empty(); }, 20s))
        << "windows of the program left after the test";
}

Process WineProgram::start(const EnvChanges& extra) const {
    // Xlib's own input method with the table above, whatever the host's settings.
    EnvChanges env{{"XMODIFIERS", "@im=none"},
                   {"XCOMPOSEFILE", (prefix().root() / compose_file()).string()}};
    for (const auto& [k, v] : extra)
        env[k] = v;
    return prefix().start(exe(), env);
}

void WineProgram::click_to_type(const Window& window, QPoint at) const {
    click(at);
    ASSERT_TRUE(wait_until(
        [&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(x().connection(), &focus, &revert);
            return focus == window.id;
        },
        10s))
        << "the keyboard never went to the clicked window";
}

void WineProgram::type(const std::string& text) const {
    std::string plain;
    auto flush = [&] {
        if (!plain.empty()) {
            ASSERT_EQ(x().xdotool({"type", "--delay", "60", plain}), 0);
        }
        plain.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\n') {
            flush();
            ASSERT_EQ(x().xdotool({"key", "Return"}), 0);
            ++i;
            continue;
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            plain += text[i++];
            continue;
        }
        flush();
        const auto known = std::find_if(PINYIN.begin(), PINYIN.end(), [&](const auto& entry) {
            return text.compare(i, entry.first.size(), entry.first) == 0;
        });
        ASSERT_NE(known, PINYIN.end()) << "no pinyin for the text at " << text.substr(i);
        std::vector<std::string> keys{"key", "--delay", "60", "Multi_key"};
        for (char c : known->second)
            keys.emplace_back(1, c);
        ASSERT_EQ(x().xdotool(keys), 0);
        i += known->first.size();
    }
    flush();
}

std::optional<std::vector<Window>>
WineProgram::wait_for_notes(std::size_t count, std::chrono::milliseconds timeout) const {
    std::vector<Window> found;
    if (wait_until([&] { return (found = shown()).size() == count; }, timeout))
        return found;
    return std::nullopt;
}

void WineProgram::pointer(QPoint at) const {
    ASSERT_EQ(x().move_pointer(at), 0);
}

void WineProgram::click(QPoint at, int button) const {
    ASSERT_EQ(x().click(at, button), 0);
}

std::optional<Window> WineProgram::open_menu(QPoint at) const {
    const std::size_t before = shown().size();
    click(at, 3);
    std::optional<Window> found;
    wait_until(
        [&] {
            const auto now = shown();
            if (now.size() <= before)
                return false;
            for (const Window& w : now)
                if (w.geometry.width() == 220)
                    found = w;
            return found.has_value();
        },
        10s);
    return found;
}

std::vector<WineProgram::NativeWindow> WineProgram::native_windows() const {
    std::string out;
    if (prefix().run({probe_path().string()}, &out) != 0)
        return {};
    std::vector<NativeWindow> found;
    std::istringstream lines(out);
    int x = 0, y = 0, w = 0, h = 0, topmost = 0, layered = 0;
    while (lines >> x >> y >> w >> h >> topmost >> layered)
        found.push_back({QRect(x, y, w, h), topmost != 0, layered != 0});
    return found;
}

} // namespace pindrel::e2e
