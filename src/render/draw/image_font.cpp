#include "render/draw/image_font.h"

#include "core/look/catalog.h"
#include "core/os/thread_cache.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>
#include <map>
#include <mutex>
#include <utility>

namespace pindrel {
namespace {

// The one substitute table: where a family's Windows file is missing (every machine that
// is not Windows), the installed face that looks most like it.
struct Substitute {
    const char* family;
    const char* face;
};
constexpr Substitute SUBSTITUTES[] = {
    {"楷体", "AR PL UKai CN"},
    {"宋体", "AR PL UMing CN"},
    {"微软雅黑", "WenQuanYi Micro Hei"},
    {"黑体", "WenQuanYi Micro Hei"},
};

// Faces with Simplified Chinese glyphs, best first, for families without a line above
// and for lines whose face is not installed.
constexpr const char* CJK_FACES[] = {
    "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC",
    "AR PL UMing CN",      "AR PL UKai CN",    "Droid Sans Fallback",
};

// The fixed small font that stands in when nothing else loads.
constexpr int DEFAULT_PX = 11;

bool installed(const QString& family) {
    return QFontDatabase::hasFamily(family);
}

QString best_cjk_face() {
    for (const char* face : CJK_FACES)
        if (installed(QString::fromUtf8(face)))
            return QString::fromUtf8(face);
    const QStringList all = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return all.isEmpty() ? QString() : all.front();
}

// Each look-up asks fontconfig to resolve aliases, about a millisecond, and
// every widget font and image font asks; the answers change only when a font file is
// loaded, which empties this.
struct SubstituteCache {
    std::mutex lock;
    std::map<QString, QString> faces;
};
SubstituteCache& substitutes() {
    static SubstituteCache cache;
    return cache;
}

// Families of loaded application font files, by path; empty when the load failed.
QString file_family(const QString& path) {
    static std::mutex lock; // the loaded files are the process's, whichever thread asks
    const std::lock_guard<std::mutex> hold(lock);
    static std::map<QString, QString> loaded;
    auto it = loaded.find(path);
    if (it != loaded.end())
        return it->second;
    QString family;
    if (QFile::exists(path)) {
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0) {
            SubstituteCache& cache = substitutes();
            const std::lock_guard<std::mutex> hold(cache.lock);
            cache.faces.clear(); // a family may be installed now
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                family = families.front(); // a collection gives its first face
        }
    }
    loaded.emplace(path, family);
    return family;
}

// Text is drawn at three times its shown size and downsampled, so outlines stay
// unhinted (faithful shapes and fractional advances); kerning stays on; grey-scale
// coverage only, because the image is resampled afterwards.
QFont make_font(const QString& family, int px) {
    QFont f(family);
    f.setPixelSize(std::max(1, px));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return f;
}

QFont default_font() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(DEFAULT_PX);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return f;
}

// The face of the family's own line in the table; empty for a family without one.
QString table_face(const QString& family) {
    for (const Substitute& s : SUBSTITUTES)
        if (family == QString::fromUtf8(s.family))
            return QString::fromUtf8(s.face);
    return {};
}

QString find_substitute(const QString& family) {
    if (!family.isEmpty() && installed(family))
        return family;
    const QString face = table_face(family);
    if (!face.isEmpty() && installed(face))
        return face;
    return best_cjk_face();
}

} // namespace

QString font_substitute(const QString& family) {
    SubstituteCache& cache = substitutes();
    {
        const std::lock_guard<std::mutex> hold(cache.lock);
        const auto it = cache.faces.find(family);
        if (it != cache.faces.end())
            return it->second;
    }
    const QString face = find_substitute(family);
    const std::lock_guard<std::mutex> hold(cache.lock);
    cache.faces.emplace(family, face);
    return face;
}

bool font_family_installed(const QString& family, const QSet<QString>& installed_families) {
    if (installed_families.contains(family))
        return true;
    // Only the family's own line counts: the general CJK fall-back draws any name at all,
    // so a family that merely falls back to it is not one the user could tell apart.
    const QString face = table_face(family);
    return !face.isEmpty() && installed_families.contains(face);
}

const QFont& image_font(const std::string& family, int px) {
    // Per thread: a QFont may not be used by two threads at once, and a card may be drawn
    // ahead on a worker while the GUI thread draws.
    thread_local std::map<std::pair<std::string, int>, QFont>* mine = nullptr;
    auto& cache = platform::thread_cache(mine);
    const auto key = std::make_pair(family, px);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;

    // A family without a line in FONT_FILES takes the file of "微软雅黑".
    std::string file_owner = "微软雅黑";
    for (const FontFile& f : FONT_FILES())
        if (f.family == family)
            file_owner = family;
    QString face = file_family(QString::fromStdString(font_file_for(file_owner)));
    if (face.isEmpty())
        face = font_substitute(QString::fromStdString(file_owner));
    QFont font = face.isEmpty() ? default_font() : make_font(face, px);
    return cache.emplace(key, font).first->second;
}

} // namespace pindrel
