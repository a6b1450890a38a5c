// Qt's own texts, such as the body editor's edit menu, in Chinese on a machine
// whose locale is not (this binary runs with LANG and LC_ALL set to C).
#include "app_fixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QMenu>
#include <QStringList>
#include <QTextEdit>
#include <memory>

namespace pindrel::test {
namespace {

using QtTextsTest = AppFixture;

// Counts the language changes that reach a widget.
class LanguageChanges : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::LanguageChange;
        return false;
    }
};

TEST_F(QtTextsTest, BodyEditMenuIsChineseWhateverTheLocale) {
    ASSERT_EQ(QLocale::system().language(), QLocale::C);
    begin();
    NoteWindow& n = note(0);
    LanguageChanges changes;
    n.window()->installEventFilter(&changes);
    body_editor(n)->installEventFilter(&changes);
    // Loaded once the first note is on screen, not before.
    ASSERT_TRUE(wait_for(
        [] { return QCoreApplication::translate("QWidgetTextControl", "&Undo") != "&Undo"; }));
    // The note shows none of these texts: loading them does not make it draw itself again.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count, 0);
    const std::unique_ptr<QMenu> menu(body_editor(n)->createStandardContextMenu());
    ASSERT_TRUE(menu);
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    const QString all = texts.join(QStringLiteral(" | "));
    EXPECT_TRUE(all.contains(QStringLiteral("撤销"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("全选"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Undo"))) << all.toStdString();
}

} // namespace
} // namespace pindrel::test
