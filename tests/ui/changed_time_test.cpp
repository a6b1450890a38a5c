// A note's "changed" time: set when the user changes what the note holds, not when the
// note is only moved or pinned.
#include "app_fixture.h"

#include "core/store/changed_time.h"

using namespace pindrel;
using namespace pindrel::test;

namespace {

class ChangedTimeTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        clock_fn = [this] { return at; };
        store_notes(Json::parse(R"([{"id": 1, "text": "a", "mode": "note", "x": 100, "y": 100,
            "w": 340, "h": 380, "todos": [{"text": "one", "done": false}], "kept": [1]}])"));
        start();
    }
    std::string changed() const {
        const Json& r = app->windows.at(0).second->record();
        return r.contains(CHANGED_KEY) ? r[CHANGED_KEY].get<std::string>() : "";
    }
    void later(int seconds) { at = at.addSecs(seconds); }

    QDateTime at{QDate(2027, 1, 4), QTime(18, 30), Qt::OffsetFromUTC, 8 * 3600};
};

TEST_F(ChangedTimeTest, TypingSwitchingModeAndEditingItemsSetItMovingAndPinningDoNot) {
    NoteWindow& n = note(0);
    EXPECT_EQ(changed(), "");
    n.press_control(CardControl::pin); // saves the record: no change of what it holds
    EXPECT_EQ(changed(), "");

    QTest::keyClicks(body_editor(n), "b");
    EXPECT_EQ(changed(), "2027-01-04T18:30:00+08:00");

    later(60);
    n.press_control(CardControl::todo);
    EXPECT_EQ(changed(), "2027-01-04T18:31:00+08:00");
    later(60);
    n.press_control(CardControl::todo); // already there
    EXPECT_EQ(changed(), "2027-01-04T18:31:00+08:00");

    later(60);
    todo_list(n).toggle_done(todo_list(n).keys().at(0));
    EXPECT_EQ(changed(), "2027-01-04T18:33:00+08:00");
    later(60);
    QTest::keyClicks(&todo_entry(n), "two");
    press_return(n);
    EXPECT_EQ(changed(), "2027-01-04T18:34:00+08:00");

    // Saved with the record, which keeps the member it does not know.
    n.save();
    const std::optional<Json> stored = stored_notes();
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[0][CHANGED_KEY], "2027-01-04T18:34:00+08:00");
    EXPECT_EQ((*stored)[0]["kept"], Json::array({1}));
    EXPECT_EQ(changed_instant((*stored)[0]), instant_of("2027-01-04T10:34:00Z"));
}

} // namespace
