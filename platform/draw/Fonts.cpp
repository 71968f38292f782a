#include "platform/draw/Fonts.h"

#include "platform/draw/PixelFace.h"

#include <QFontMetrics>

#include <cmath>

namespace {

constexpr int PixelsPerInch = 96;

const QString KoreanFallback = QStringLiteral("NanumGothic");

struct TFaceSubstitute {
    const char* Face; // UTF-8
    QStringList Faces;
    // The substitute's pixel size is the design's times Scale, so that its text is as wide as
    // the design face's.
    double Scale = 1.0;
    // Only for bold text, which a face of its own draws better.
    bool BoldOnly = false;
};

// "굴림체" needs a fixed-pitch face whose Hangul are exactly two Latin cells wide, as the
// console counts cells; the face has no Hanja, which come from a face that draws them one em
// wide. The Latin faces get a Korean face behind them for Hangul.
const QStringList FixedKorean = {QStringLiteral("NanumGothicCoding"),
                                 QStringLiteral("Droid Sans Fallback")};

const TFaceSubstitute FaceSubstitutes[] = {
    {"굴림체", FixedKorean},
    {"GulimChe", FixedKorean},
    {"굴림", {KoreanFallback}},
    {"Gulim", {KoreanFallback}},
    // Bold, the narrow face's hinted strokes thin out and its spacing goes uneven (so does
    // Liberation Sans Bold's, which runs "an" together). DejaVu Sans Bold one pixel smaller
    // keeps two-pixel stems and one blank column between letters, and "IP Scanner" takes 59
    // of the title's 64 pixels.
    {"MS Sans Serif", {QStringLiteral("DejaVu Sans"), KoreanFallback}, 10.0 / 11.0, true},
    // A narrow bitmap face. Liberation Sans Narrow one pixel smaller at 8 points has digits 5
    // pixels and full stops 2 pixels wide, so that a 13-character dotted address takes 56
    // pixels and fits a result cell; at the design's own size it takes 59.
    {"MS Sans Serif", {QStringLiteral("Liberation Sans Narrow"), KoreanFallback}, 10.0 / 11.0},
    // Liberation Sans has Arial's advance widths.
    {"Arial", {QStringLiteral("Liberation Sans"), KoreanFallback}},
};

const TFaceSubstitute* FindSubstitute(const QString& faceName, bool bold = false) {
    for (const TFaceSubstitute& entry : FaceSubstitutes)
        if ((bold || !entry.BoldOnly) &&
            faceName.compare(QString::fromUtf8(entry.Face), Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

int ScaledPixels(const TFontSpec& fontSpec, int pixels) {
    const TFaceSubstitute* entry = FindSubstitute(fontSpec.Name, fontSpec.Style.Bold);
    const double scale = entry ? entry->Scale : 1.0;
    return std::max(1, int(std::lround(pixels * scale)));
}

QFont BaseFont(const TFontSpec& fontSpec) {
    QFont font;
    const TFaceSubstitute* entry = FindSubstitute(fontSpec.Name, fontSpec.Style.Bold);
    font.setFamilies(entry ? entry->Faces : SubstituteFaces(fontSpec.Name));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    font.setBold(fontSpec.Style.Bold);
    font.setItalic(fontSpec.Style.Italic);
    font.setUnderline(fontSpec.Style.Underline);
    font.setStrikeOut(fontSpec.Style.StrikeOut);
    return font;
}

} // namespace

int TFontSpec::Size() const {
    return int(std::lround(-Height * 72.0 / PixelsPerInch));
}

TFontSpec TFontSpec::Of(const QString& name, int points, TFontStyles style) {
    TFontSpec fontSpec;
    fontSpec.Name = name;
    fontSpec.SetSize(points);
    fontSpec.Style = style;
    return fontSpec;
}

void TFontSpec::SetSize(int points) {
    Height = -int(std::lround(points * double(PixelsPerInch) / 72.0));
}

QStringList SubstituteFaces(const QString& faceName) {
    if (const TFaceSubstitute* entry = FindSubstitute(faceName))
        return entry->Faces;
    return {faceName, KoreanFallback};
}

QFont ToQFont(const TFontSpec& fontSpec) {
    QFont font = BaseFont(fontSpec);
    if (fontSpec.Height < 0) {
        font.setPixelSize(ScaledPixels(fontSpec, -fontSpec.Height));
    } else if (fontSpec.Height > 0) {
        // A cell height: scale from a large reference size, where rounding does not matter.
        constexpr int reference = 100;
        font.setPixelSize(reference);
        const double cell = QFontMetricsF(font).ascent() + QFontMetricsF(font).descent();
        font.setPixelSize(
            ScaledPixels(fontSpec, int(std::lround(fontSpec.Height * reference / cell))));
    }
    return font;
}

bool IsPixelFace(const TFontSpec& fontSpec) {
    return fontSpec.Height == -11 && fontSpec.Style == TFontStyles{} &&
           fontSpec.Name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0;
}

TTextMetric GetTextMetrics(const TFontSpec& fontSpec) {
    if (IsPixelFace(fontSpec))
        return {.tmHeight = PixelFaceAscent + PixelFaceDescent,
                .tmAscent = PixelFaceAscent,
                .tmDescent = PixelFaceDescent,
                .tmAveCharWidth = PixelTextWidth(u"x"),
                .tmExternalLeading = 0};
    const QFontMetrics metrics(ToQFont(fontSpec));
    TTextMetric tm;
    tm.tmAscent = metrics.ascent();
    tm.tmDescent = metrics.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // The cell width of a Latin text; a face's own average may count its Hangul in.
    tm.tmAveCharWidth = metrics.horizontalAdvance(QLatin1Char('x'));
    tm.tmExternalLeading = std::max(0, metrics.leading());
    return tm;
}

TFontSpec FontSpecOf(const QFont& font) {
    TFontSpec fontSpec;
    fontSpec.Name = font.family();
    fontSpec.Height = font.pixelSize() > 0
                          ? -font.pixelSize()
                          : -int(std::lround(font.pointSizeF() * PixelsPerInch / 72.0));
    fontSpec.Style = {.Bold = font.bold(),
                      .Italic = font.italic(),
                      .Underline = font.underline(),
                      .StrikeOut = font.strikeOut()};
    return fontSpec;
}
