#include "app/commandline.h"
#include "sound/soundfiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <string>

// What is wrong with a command line the parser has read: its own error, or the plain
// arguments it let by, worded as it words unknown options.
static QString refusal(const QCommandLineParser &parser)
{
    if (!parser.errorText().isEmpty())
        return parser.errorText();
    const QStringList plain = parser.positionalArguments();
    if (plain.size() == 1)
        return QStringLiteral("Unexpected argument '%1'.").arg(plain.first());
    return QStringLiteral("Unexpected arguments: %1.").arg(plain.join(QStringLiteral(", ")));
}

std::optional<int> readCommandLine(int argc, char *argv[], StartOptions &options)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A small 3-D racing game: pick a track, tune the truck and race it against the clock."));
    // -h and --help only: Qt's own --help-all would list the toolkit's options, and a parser
    // read before the application exists knows none of them.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption window(QStringLiteral("window"),
                                    QStringLiteral("Start in a resizable window, the handset's 800 x 480 "
                                                   "design at the screen's scale, instead of full "
                                                   "screen (F11 switches between the two)."));
    parser.addOption(window);
    const QCommandLineOption noRecords(QStringLiteral("no-records"),
                                       QStringLiteral("Neither read nor write the tracks' lap records and "
                                                      "their ghosts (kept in $XDG_DATA_HOME/tarvola, by default "
                                                      "~/.local/share/tarvola)."));
    parser.addOption(noRecords);
    // Qt's own options (-platform xcb, -display :1 and the like) are the toolkit's to read;
    // the parser only lets them by.
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "display", "style",
                             "stylesheet", "geometry", "qwindowgeometry", "qwindowicon", "qwindowtitle", "title",
                             "name", "session", "qmljsdebugger"}) {
        QCommandLineOption toolkitOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        toolkitOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(toolkitOption);
    }
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption toolkitOption(QString::fromLatin1(name));
        toolkitOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(toolkitOption);
    }
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);

    // The game takes no plain arguments: one is a mistyped option or a file the player hoped
    // the game would open, and is refused as an unknown option is.
    const bool parsed = parser.parse(arguments) && parser.positionalArguments().isEmpty();
    const bool helpAsked = parsed && parser.isSet(help);
    if (parsed && !helpAsked && !parser.isSet(version)) {
        options.window = parser.isSet(window);
        options.records = !parser.isSet(noRecords);
        return std::nullopt;
    }
    // The parser's help text names the program from the application object; one without a
    // display is enough, and nothing of the game is started for it.
    int count = argc;
    QCoreApplication application(count, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvola"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVOLA_VERSION));
    if (!parsed) {
        std::fprintf(stderr, "tarvola: %s\nTry 'tarvola --help' for more information.\n",
                     qPrintable(refusal(parser)));
        return 2;
    }
    if (helpAsked) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        // Where a player (or a package's check) can see the sounds are looked for.
        std::string folders;
        for (const std::string &folder : soundFolders())
            folders += (folders.empty() ? "" : ", ") + folder;
        std::printf("\nThe sounds are played from the first of these folders that holds them: %s.\n",
                    folders.c_str());
    }
    else
        std::printf("tarvola %s\n", TARVOLA_VERSION);
    return 0;
}
