/*
 * Decides from the environment whether the Korean texts are replaced by English ones, and installs
 * the translator if so. The locale variables only settle whether a language is set at all; the
 * choice itself follows the first entry of Qt's list of interface languages.
 */
#include "app/UiTranslation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>

namespace {

// The English translation, compiled in by the build.
const char* const EnglishTexts = ":/i18n/lumvex_en.qm";

// "C.UTF-8" counts as no language too, through the "C." prefix.
bool IsNoLanguage(const QString& locale) {
    return locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX") ||
           locale.startsWith(QLatin1String("C."));
}

} // namespace

bool WantsEnglishTexts(const QString& messagesLocale, const QStringList& uiLanguages) {
    if (IsNoLanguage(messagesLocale))
        return false;
    // The first language the user asks for decides (LANGUAGE may put another before LANG's).
    const QString first = uiLanguages.isEmpty() ? messagesLocale : uiLanguages.front();
    return !first.startsWith(QLatin1String("ko"));
}

QString MessagesLocale() {
    // A variable that is set but empty is passed over: LC_ALL="" with LANG=de_DE.UTF-8 gives the
    // latter.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value)
            return QString::fromLocal8Bit(value);
    return {};
}

QTranslator* InstallEnglishTexts() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QString::fromLatin1(EnglishTexts)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Deleted at once on failure, otherwise it would stay with the application object unused.
        delete translator;
        return nullptr;
    }
    return translator;
}

bool InstallUiTranslation() {
    return WantsEnglishTexts(MessagesLocale(), QLocale::system().uiLanguages()) &&
           InstallEnglishTexts() != nullptr;
}
