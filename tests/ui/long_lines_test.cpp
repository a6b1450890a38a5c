// A note with an overlong word breaks its lines anywhere, whether the word was stored,
// typed or pasted; ordinary text keeps breaking between words.
#include "app_fixture.h"
#include "ui/note/long_lines.h"
#include "ui/note/note_parts.h"

#include <QPlainTextEdit>

namespace pindrel::test {
namespace {

TEST(LongLines, AnOverlongWordIsARunWithNoChanceToBreak) {
    const QString word(LONGEST_WORD, QLatin1Char('x'));
    struct Case {
        const char* what;
        QString text;
        bool overlong;
    };
    const std::vector<Case> cases = {
        {"empty", QString(), false},
        {"prose", QStringLiteral("the quick brown fox ").repeated(500), false},
        {"the longest word", word, false},
        {"one more", word + QLatin1Char('x'), true},
        {"after prose, at the end", QStringLiteral("a b ") + word + QLatin1Char('x'), true},
        {"broken by a line feed", word + QLatin1Char('\n') + word, false},
        {"broken by a no-break space", word + QChar(0x00A0) + word, false},
        {"Chinese without spaces", QStringLiteral("买菜做饭").repeated(1000), false},
        {"Latin between Chinese", QStringLiteral("买") + word + QStringLiteral("菜"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(has_overlong_word(c.text), c.overlong) << c.what;
        EXPECT_EQ(wrap_mode_for(c.text), c.overlong ? QTextOption::WrapAnywhere
                                                    : QTextOption::WrapAtWordBoundaryOrAnywhere)
            << c.what;
    }
}

class LongLinesNote : public AppFixture {};

TEST_F(LongLinesNote, StoredTypedOrPastedTheWordBreaksTheLinesAnywhere) {
    const std::string long_word(300'000, 'x');
    store_notes(Json::array({Json{{"id", 1}, {"text", "short words only"}},
                             Json{{"id", 2}, {"text", "a " + long_word + " b"}}}));
    start();
    QTextEdit* ordinary = body_editor(note(0));
    QTextEdit* stored = body_editor(note(1));
    EXPECT_EQ(ordinary->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(stored->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(stored->toPlainText().size(), qsizetype(long_word.size() + 4));

    // Typed onto the end of a word just short of the bound.
    ordinary->moveCursor(QTextCursor::End);
    ordinary->insertPlainText(QLatin1Char(' ') + QString(LONGEST_WORD - 1, QLatin1Char('y')));
    QTest::keyClick(ordinary, 'z');
    EXPECT_EQ(ordinary->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTest::keyClick(ordinary, 'z');
    EXPECT_EQ(ordinary->wordWrapMode(), QTextOption::WrapAnywhere);

    // Pasted into a new note.
    NoteWindow* fresh = app->add_note();
    ASSERT_NE(fresh, nullptr);
    body_editor(*fresh)->insertPlainText(QString::fromStdString(long_word));
    EXPECT_EQ(body_editor(*fresh)->wordWrapMode(), QTextOption::WrapAnywhere);
    // What is stored is the text, not how it breaks.
    fresh->save();
    EXPECT_EQ(stored_notes().value().back()["text"], long_word);
}

// A text beyond the rich editor's reach goes into the plain editor in steps: a save
// meanwhile stores the text as it was, and once it is all in the editor takes keys.
TEST_F(LongLinesNote, AHugeTextFillsInStepsAndThenTakesKeys) {
    std::string lines;
    for (int i = 0; lines.size() < 6'000'000; ++i)
        lines += "line " + std::to_string(i) + " of a long log\n";
    store_notes(Json::array({Json{{"id", 1}, {"text", lines}}}));
    start();
    QWidget* window = note(0).window();
    EXPECT_EQ(window->findChild<QTextEdit*>(QLatin1String(part::BODY_EDITOR)), nullptr);
    auto* editor = window->findChild<QPlainTextEdit*>(QLatin1String(part::BODY_EDITOR));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isReadOnly()) << "filled in one go";
    note(0).save();
    EXPECT_EQ(stored_notes().value().front()["text"], lines);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isReadOnly(); }, 10000));
    EXPECT_EQ(editor->document()->characterCount(), qsizetype(lines.size() + 1));
    editor->setFocus();
    QTest::keyClick(editor, 'a');
    note(0).save();
    EXPECT_EQ(stored_notes().value().front()["text"], "a" + lines);
}

} // namespace
} // namespace pindrel::test
