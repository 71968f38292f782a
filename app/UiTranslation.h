#pragma once

#include <QString>
#include <QStringList>

// The window's texts are written in Korean. They stay Korean where the user's language is
// Korean or none is set (no locale, C, POSIX); any other language gets the English translation.
bool WantsEnglishTexts(const QString& messagesLocale, const QStringList& uiLanguages);

// The locale that sets the language of messages: LC_ALL, else LC_MESSAGES, else LANG.
QString MessagesLocale();

class QTranslator;

// Installs the English translation of the program's texts; needs the application object,
// which owns it. Null when it is not compiled in.
QTranslator* InstallEnglishTexts();

// Installs it when the environment's locale asks for it: whether it did.
bool InstallUiTranslation();
