#include "render/draw/draw.h"
#include "render/draw/image_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using namespace pindrel;

namespace {

QImage render(const QString& text, const QFont& font) {
    QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(qRgb(255, 255, 255));
    QPainter d(&img);
    txt_center(d, 100, 50, text, font, QColor(0, 0, 0));
    return img;
}

} // namespace

// The Windows files do not exist here, so every family goes through the substitute table.
TEST(ImageFont, SubstituteTableOnThisMachine) {
    struct Line {
        const char* family;
        const char* face;
    };
    const Line table[] = {{"楷体", "AR PL UKai CN"},
                          {"宋体", "AR PL UMing CN"},
                          {"微软雅黑", "WenQuanYi Micro Hei"},
                          {"黑体", "WenQuanYi Micro Hei"}};
    for (const Line& l : table) {
        const QString face = QString::fromUtf8(l.face);
        if (!QFontDatabase::hasFamily(face))
            GTEST_SKIP() << l.face << " is not installed";
        EXPECT_EQ(font_substitute(QString::fromUtf8(l.family)), face) << l.family;
        const QFont& f = image_font(l.family, 45);
        EXPECT_EQ(QFontInfo(f).family(), face) << l.family;
        EXPECT_EQ(f.pixelSize(), 45);
    }
    // The others take an installed face with Simplified Chinese glyphs.
    for (const char* family : {"幼圆", "华文行楷", "仿宋"}) {
        const QString face = font_substitute(QString::fromUtf8(family));
        ASSERT_FALSE(face.isEmpty()) << family;
        EXPECT_TRUE(QFontDatabase::writingSystems(face).contains(QFontDatabase::SimplifiedChinese))
            << family;
    }
    // An installed family stands for itself.
    const QString any = QFontDatabase::families().value(0);
    ASSERT_FALSE(any.isEmpty());
    EXPECT_EQ(font_substitute(any), any);
}

TEST(ImageFont, UnknownFamilyDrawsWithTheFontOfYaHei) {
    const QFont& unknown = image_font("没有这种字体", 48);
    const QFont& yahei = image_font("微软雅黑", 48);
    EXPECT_EQ(QFontInfo(unknown).family(), QFontInfo(yahei).family());
    EXPECT_EQ(unknown.pixelSize(), 48);
    // Cached: the same object on every request, a missing family included.
    EXPECT_EQ(&image_font("没有这种字体", 48), &unknown);
    EXPECT_EQ(&image_font("微软雅黑", 48), &yahei);
    EXPECT_NE(&image_font("微软雅黑", 49), &yahei);
}

// Real Chinese glyphs, not empty boxes: two different characters ink differently.
TEST(ImageFont, ChineseGlyphsAreDrawn) {
    for (const char* family : {"楷体", "宋体", "微软雅黑", "幼圆"}) {
        const QFont& font = image_font(family, 48);
        const QRectF ink = ink_box(QString::fromUtf8("便签"), font);
        EXPECT_GT(ink.width(), 60) << family;
        EXPECT_GT(ink.height(), 30) << family;
        EXPECT_NE(render(QString::fromUtf8("便"), font), render(QString::fromUtf8("签"), font))
            << family;
    }
}

// Installed means the family itself or the face of its own line in the table; the
// general CJK fall-back draws every name and so makes none of them installed.
TEST(ImageFont, InstalledFamilyCountsOnlyItsOwnSubstitute) {
    const QString kai = QStringLiteral("AR PL UKai CN"), ming = QStringLiteral("AR PL UMing CN"),
                  hei = QStringLiteral("WenQuanYi Micro Hei");
    const QSet<QString> every_face = {kai, ming, hei, QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Droid Sans Fallback")};
    struct Case {
        const char* family;
        QSet<QString> installed;
        bool listed;
    };
    const Case cases[] = {
        {"楷体", {kai}, true},
        {"楷体", {QStringLiteral("楷体")}, true},
        {"宋体", {ming}, true},
        {"微软雅黑", {hei}, true},
        {"黑体", {hei}, true},
        {"楷体", {ming, hei}, false}, // another line's face is not this family's
        {"楷体", {}, false},
        {"华文行楷", every_face, false}, // no line: drawn by a fall-back, never listed
        {"幼圆", every_face, false},
        {"仿宋", every_face, false},
        {"幼圆", {QStringLiteral("幼圆")}, true},
        {"", every_face, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font_family_installed(QString::fromUtf8(c.family), c.installed), c.listed)
            << c.family << " among " << QStringList(c.installed.values()).join(", ").toStdString();
}
