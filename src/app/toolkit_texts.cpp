#include "app/toolkit_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pindrel {
namespace {

// The toolkit's catalogue writes "撤消", an older form; the rest of the interface and
// today's usage write "撤销".
class ToolkitTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        text.replace(QStringLiteral("撤消"), QStringLiteral("撤销"));
        return text;
    }
};

} // namespace

bool load_toolkit_texts() {
    // The rest of the interface is Chinese on every machine, so the locale is not asked.
    static bool loaded = [] {
        auto* translator = new ToolkitTranslator(QCoreApplication::instance());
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
