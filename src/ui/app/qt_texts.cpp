#include "ui/app/qt_texts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pindrel {
namespace {

// Qt's catalogue writes "撤消", an older form; the rest of the interface and
// today's usage write "撤销".
class QtTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        text.replace(QStringLiteral("撤消"), QStringLiteral("撤销"));
        return text;
    }
};

// Installing a translator sends the application a language change, which Qt
// passes on to every window, and every widget repaints itself: all notes drawn again, and
// each resting note's window pixels made anew, for texts none of them shows. The edit
// menus that show them are built with them when they open.
class QuietLanguageChange : public QObject {
public:
    explicit QuietLanguageChange(QCoreApplication& app) : _app(app) {
        _app.installEventFilter(this);
    }
    ~QuietLanguageChange() override { _app.removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return watched == &_app && event->type() == QEvent::LanguageChange;
    }

private:
    QCoreApplication& _app;
};

} // namespace

bool load_qt_texts() {
    // The rest of the interface is Chinese on every machine, so the locale is not asked.
    static bool loaded = [] {
        auto* translator = new QtTranslator(QCoreApplication::instance());
        const QuietLanguageChange quiet(*QCoreApplication::instance());
        const bool found = translator->load(QLocale(QLocale::Chinese, QLocale::China),
                                            QStringLiteral("qtbase"), QStringLiteral("_"),
                                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                           QCoreApplication::installTranslator(translator);
        if (!found)
            delete translator;
        return found;
    }();
    return loaded;
}

} // namespace pindrel
