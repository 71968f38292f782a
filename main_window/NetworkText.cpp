#include "main_window/NetworkText.h"

namespace {

bool IsUnsafe(QChar ch) {
    const char16_t u = ch.unicode();
    // Embeddings, overrides and isolates would reorder the rest of a console line.
    if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
        return true;
    const auto category = ch.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

} // namespace

QString NetworkText(std::string_view bytes) {
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (QChar& ch : text)
        if (IsUnsafe(ch))
            ch = QChar::ReplacementCharacter;
    return text;
}
