// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <toolkit/application.h>

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// Qt's own options, which the application object takes out later: known here so that they are
// not refused, hidden from the help.
void addQtOptions(QCommandLineParser &parser)
{
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                             "geometry", "style", "stylesheet", "qmljsdebugger"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("valeur"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

} // namespace

CommandLine readCommandLine(int argc, char **argv)
{
    // A core application needs no display: enough for the parser's own texts, in French.
    int count = argc;
    QCoreApplication core(count, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMARO_VERSION));
    Toolkit::loadQtTranslations(core);

    QCommandLineParser parser;
    // "-platform" as Qt writes its options: one word after one dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Velmaro joue la musique d'un cours de danse : les dossiers sous le "
                       "dossier de départ, chaque musique en plusieurs variantes."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Affiche cette aide et s'arrête."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Affiche la version et s'arrête."));
    parser.addOption(help);
    parser.addOption(version);
    addQtOptions(parser);
    parser.addPositionalArgument(
        QStringLiteral("PROGRAMME"),
        QStringLiteral("Un programme de cours (.m3u8) à ouvrir, son premier morceau en attente."),
        QStringLiteral("[PROGRAMME]"));

    CommandLine out;
    const auto usageError = [&](const QString &message) {
        std::fprintf(stderr, "velmaro : %s\nEssayez « velmaro --help ».\n",
                     message.toLocal8Bit().constData());
        out.exitCode = 2;
        return out;
    };
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        out.exitCode = 0;
        return out;
    }
    if (parser.isSet(version)) {
        std::printf("velmaro %s\n", VELMARO_VERSION);
        out.exitCode = 0;
        return out;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return usageError(QStringLiteral("un seul programme à la fois, pas %1.").arg(files.size()));
    // The plan's name as its bytes were given, which a decoding could not give back.
    for (int i = argc - 1; i > 0 && !files.isEmpty() && out.plan.isEmpty(); --i)
        if (QString::fromLocal8Bit(argv[i]) == files.first())
            out.plan = QByteArray(argv[i]);
    return out;
}
