#include "main_window/NetworkText.h"

#include "scan/MacVendor.h"
#include "scan/NameText.h"

#include <QCoreApplication>
#include <QList>

QString NetworkText(std::string_view bytes) {
    const QString decoded = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // By code point: a tag or a musical format character lies past the basic plane.
    QList<uint> codes = decoded.toUcs4();
    for (uint& code : codes)
        if (IsUnsafeInName(code))
            code = QChar::ReplacementCharacter;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()), codes.size());
}

QString VendorText(std::string_view vendor) {
    if (vendor == LocallyAdministeredVendor)
        return QCoreApplication::translate("NetworkText", "로컬 관리 주소 (임의)");
    return NetworkText(vendor);
}
