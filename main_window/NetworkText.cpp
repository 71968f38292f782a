#include "main_window/NetworkText.h"

#include "scan/NameText.h"

QString NetworkText(std::string_view bytes) {
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Every unsafe character lies in the basic plane, so no surrogate half is one.
    for (QChar& ch : text)
        if (IsUnsafeInName(ch.unicode()))
            ch = QChar::ReplacementCharacter;
    return text;
}
