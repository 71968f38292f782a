/*
 * Answers the options that need no window and refuses what it does not know, without creating a Qt
 * application object. AnswerCommandLine parses the arguments once, then tests help, version,
 * unknown options and stray arguments in that order; the first that applies sets the exit status,
 * 0 or 2.
 */
#include "app/WindowCommandLine.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

namespace {

constexpr int RefusedStatus = 2;

int Refuse(const QString& what) {
    std::fprintf(stderr, "lumvex: %s\nTry 'lumvex --help' for more information.\n",
                 qPrintable(what));
    return RefusedStatus;
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Shows which IPv4 addresses of the local network are in use and which are free, in a\n"
        "window; it needs a desktop session. In a terminal, lumvex-scan does the same.\n"
        "See lumvex(1).");
    const QCommandLineOption help({"h", "help"}, "Print these options and exit.");
    // -V as lumvex-scan and other network tools spell it, -v as Qt programs do.
    const QCommandLineOption version({"v", "V", "version"}, "Print the version and exit.");
    parser.addOption(help);
    parser.addOption(version);
    // parse only reports a failure, whereas process would end the program itself. The result is
    // looked at after help and version, so "--help --bogus" still prints the help and gives 0.
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(help)) {
        // Without an application object Qt cannot name the program in its usage line.
        const QString options = parser.helpText().section('\n', 1);
        std::printf("Usage: lumvex [options]\n%s", qPrintable(options));
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("lumvex %s\n", LUMVEX_VERSION);
        return 0;
    }
    if (!parsed) {
        const QString name = parser.unknownOptionNames().value(0);
        // arg with two values fills both places in one pass, so a "%1" inside the name stays as
        // typed.
        return Refuse(QString("unknown option '%1%2'").arg(name.size() == 1 ? "-" : "--", name));
    }
    if (!parser.positionalArguments().isEmpty())
        return Refuse(QString("unexpected argument '%1'").arg(parser.positionalArguments()[0]));
    return std::nullopt;
}
