// The note menu's entries as the settings and the note give them: no window needed.
#include "core/look/catalog.h"
#include "render/menu/note_menu_items.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace pindrel;

namespace {

// Two families the catalog offers and one it does not, so the font panel must leave out a family
// that is installed but not in the catalog. The states point at this set, so it has to outlive
// them.
const QSet<QString> FONTS = {QStringLiteral("楷体"), QStringLiteral("黑体"),
                             QStringLiteral("Some Latin Face")};

// The last two flags are fixed here; the test that needs other values assigns pinned and autostart
// on the result.
NoteMenuState state_of(const std::string& style, const std::string& colour,
                       const std::string& font = "auto") {
    return {style, colour, font, &FONTS, true, false};
}

// Looks through the top level only and returns a copy, so callers may pass the temporary list from
// note_menu_entries() and keep the panel after that list is gone.
NoteMenuEntry sub_panel(const std::vector<NoteMenuEntry>& items, const char* label) {
    const auto at = std::find_if(items.begin(), items.end(), [&](const NoteMenuEntry& e) {
        return e.type == MenuKind::sub && e.label == label;
    });
    if (at == items.end()) {
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded and the test goes on with an entry that has no items.
        ADD_FAILURE() << "no panel " << label;
        return {};
    }
    return *at;
}

// Gives the arguments in panel order, so comparing with a one-element list checks both which entry
// is marked and that no second one is.
std::vector<std::string> marked(const NoteMenuEntry& panel) {
    std::vector<std::string> out;
    for (const NoteMenuEntry& e : panel.items)
        if (e.mark)
            out.push_back(e.action.argument);
    return out;
}

TEST(NoteMenuItems, EachCommandOnceAndTheChecksShowTheState) {
    // All four combinations are run, because a menu that mixed up the two flags would still pass
    // wherever they are equal.
    for (const bool pinned : {true, false})
        for (const bool autostart : {true, false}) {
            NoteMenuState state = state_of("skeuo", "yellow");
            state.pinned = pinned;
            state.autostart = autostart;
            const std::vector<NoteMenuEntry> items = note_menu_entries(state);
            // Counting and comparing the whole map finds a missing, a doubled and an unexpected
            // command in one check. Entries inside the panels are not visited, so set_style,
            // set_colour and set_font are absent from the expected map.
            std::map<NoteCommand, int> commands;
            for (const NoteMenuEntry& e : items) {
                if (e.type == MenuKind::cmd || e.type == MenuKind::check) {
                    ++commands[e.action.command];
                    EXPECT_FALSE(e.label.empty());
                    EXPECT_TRUE(e.action.argument.empty()) << e.label;
                }
                EXPECT_FALSE(e.mark) << "only sub-panel entries are marked: " << e.label;
                if (e.type == MenuKind::sep) {
                    EXPECT_TRUE(e.label.empty());
                }
                if (e.type != MenuKind::check) {
                    EXPECT_FALSE(e.on) << e.label;
                } else if (e.action.command == NoteCommand::toggle_pin) {
                    EXPECT_EQ(e.on, pinned);
                } else if (e.action.command == NoteCommand::toggle_autostart) {
                    EXPECT_EQ(e.on, autostart);
                }
            }
            const std::map<NoteCommand, int> once = {{NoteCommand::add_note, 1},
                                                     {NoteCommand::switch_mode, 1},
                                                     {NoteCommand::toggle_pin, 1},
                                                     {NoteCommand::toggle_autostart, 1},
                                                     {NoteCommand::quit, 1}};
            EXPECT_EQ(commands, once);
            // A separator belongs between entries, so neither end of the menu may be one.
            EXPECT_FALSE(items.front().type == MenuKind::sep || items.back().type == MenuKind::sep);
            for (const char* panel : {"外观风格", "主题颜色", "字体"})
                EXPECT_FALSE(sub_panel(items, panel).items.empty()) << panel;
        }
}

// Entries are compared by index, so the panel has to follow the catalog's order as well as its
// contents.
TEST(NoteMenuItems, TheStylePanelHoldsEveryStyleOnceWithTheSettingsOneMarked) {
    for (const auto& [current, unused] : STYLES()) {
        const NoteMenuEntry panel = sub_panel(note_menu_entries(state_of(current, "")), "外观风格");
        // This has to stop the test on a mismatch, because the loop below indexes the panel by the
        // catalog's size and would read past a shorter one.
        ASSERT_EQ(panel.items.size(), STYLES().size());
        for (std::size_t i = 0; i < STYLES().size(); ++i) {
            const NoteMenuEntry& e = panel.items[i];
            EXPECT_EQ(e.type, MenuKind::cmd);
            EXPECT_EQ(e.label, STYLES()[i].second.name);
            // The extra parentheses keep the macro from taking the comma inside the braces as an
            // argument separator.
            EXPECT_EQ(e.action, (NoteAction{NoteCommand::set_style, STYLES()[i].first}));
        }
        EXPECT_EQ(marked(panel), std::vector<std::string>{current});
    }
}

// Each palette of each style takes its turn as the current colour, so a panel built from a fixed
// style or with a fixed mark would fail.
TEST(NoteMenuItems, TheColourPanelHoldsThePalettesOfTheSettingsStyle) {
    for (const auto& [style_key, style] : STYLES())
        for (const auto& [current, unused] : style.palettes) {
            const NoteMenuEntry panel =
                sub_panel(note_menu_entries(state_of(style_key, current)), "主题颜色");
            ASSERT_EQ(panel.items.size(), style.palettes.size()) << style_key;
            for (std::size_t i = 0; i < style.palettes.size(); ++i) {
                EXPECT_EQ(panel.items[i].label, style.palettes[i].second.name);
                EXPECT_EQ(panel.items[i].action,
                          (NoteAction{NoteCommand::set_colour, style.palettes[i].first}));
            }
            EXPECT_EQ(marked(panel), std::vector<std::string>{current}) << style_key;
        }
    // A colour of no palette of the style marks nothing; an unknown style lists none.
    EXPECT_TRUE(marked(sub_panel(note_menu_entries(state_of("ink", "pink")), "主题颜色")).empty());
    // The menu does not use the fall-back style that look_of() gives for the same unknown key. The
    // panel itself must still be there, or sub_panel() records a failure.
    EXPECT_TRUE(
        sub_panel(note_menu_entries(state_of("nonesuch", "pink")), "主题颜色").items.empty());
}

TEST(NoteMenuItems, TheFontPanelHoldsTheStylesOwnAndTheInstalledFamilies) {
    // The expected list is built by walking the catalog, not the installed set, because a QSet has
    // no dependable order.
    std::vector<std::string> drawable = {"auto"}; // in catalog order
    for (const FontChoice& choice : FONT_CHOICES())
        if (FONTS.contains(QString::fromStdString(choice.family)))
            drawable.push_back(choice.family);
    // "auto" plus the two shared families. If the catalog lost one of them, the checks below would
    // still agree with each other but cover less.
    ASSERT_EQ(drawable.size(), 3u) << "the catalog offers 楷体 and 黑体";
    for (const std::string& current : drawable) {
        const NoteMenuEntry panel =
            sub_panel(note_menu_entries(state_of("skeuo", "yellow", current)), "字体");
        std::vector<std::string> listed;
        for (const NoteMenuEntry& e : panel.items) {
            EXPECT_EQ(e.action.command, NoteCommand::set_font);
            listed.push_back(e.action.argument);
        }
        // Comparing whole lists also fixes the order: "auto" comes first, then the families as the
        // catalog has them.
        EXPECT_EQ(listed, drawable);
        EXPECT_EQ(marked(panel), std::vector<std::string>{current});
    }
    // A family this machine cannot draw is listed nowhere and marked nowhere.
    const NoteMenuEntry missing =
        sub_panel(note_menu_entries(state_of("skeuo", "yellow", "华文行楷")), "字体");
    // The count stays at three: the unavailable family is not added to the panel, and "auto" is
    // not marked in its place.
    EXPECT_EQ(missing.items.size(), drawable.size());
    EXPECT_TRUE(marked(missing).empty());
    // Without the installed families only the style's own is offered.
    NoteMenuState bare = state_of("skeuo", "yellow");
    // A null set is accepted and leaves just one entry, whereas the same state with FONTS lists
    // three.
    bare.installed_fonts = nullptr;
    EXPECT_EQ(sub_panel(note_menu_entries(bare), "字体").items.size(), 1u);
}

} // namespace
