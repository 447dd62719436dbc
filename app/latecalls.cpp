// SPDX-License-Identifier: GPL-3.0-or-later
// In the program only: defined here, Beats::analyseMusic and CountIn::speak keep the linker
// from taking the libraries' own (beats/tracker.cpp, countin/speech.cpp) and with them
// libqm-dsp and espeak-ng, which would then load before main.
#include "latecalls.h"

#include "modules.h"

#include <beats/tracker.h>

#include <QThreadPool>

namespace {

template<typename Interface> struct Loaded
{
    Interface *module = nullptr;
    QString why; // when there is no module, in French
};

template<typename Interface> Loaded<Interface> load(const QString &name)
{
    Loaded<Interface> out;
    QObject *root = loadModule(name, &out.why);
    out.module = qobject_cast<Interface *>(root);
    if (root && !out.module)
        out.why =
            QStringLiteral("le module %1 n'est pas celui de cette version du programme").arg(name);
    return out;
}

// Loaded once, by whichever thread asks first.
const Loaded<BeatSearchModule> &beatSearch()
{
    static const Loaded<BeatSearchModule> loaded =
        load<BeatSearchModule>(QStringLiteral("velmaro-beats"));
    return loaded;
}

const Loaded<SpeechModule> &speech()
{
    static const Loaded<SpeechModule> loaded = load<SpeechModule>(QStringLiteral("velmaro-speech"));
    return loaded;
}

} // namespace

void loadLateModules()
{
    // Off the window's thread: nothing of the window waits for their libraries.
    QThreadPool::globalInstance()->start([] {
        if (const QString &why = beatSearch().why; !why.isEmpty())
            qWarning("velmaro : pas de recherche de la pulsation (%s).", qUtf8Printable(why));
        if (const QString &why = speech().why; !why.isEmpty())
            qWarning("velmaro : pas de décompte parlé (%s).", qUtf8Printable(why));
    });
}

namespace Beats {

Analysis analyseMusic(const QByteArray &wav, const std::atomic<bool> *cancel)
{
    const Loaded<BeatSearchModule> &search = beatSearch();
    if (search.module)
        return search.module->analyseMusic(wav, cancel);
    // Unreadable: nothing is written beside the music, the search is tried again next time.
    Analysis out;
    out.outcome = Analysis::Unreadable;
    out.reason = QStringLiteral("la recherche de la pulsation est impossible : %1").arg(search.why);
    return out;
}

} // namespace Beats

namespace CountIn {

QString speak(const QByteArray &text, int wordsPerMinute, Speech &out)
{
    const Loaded<SpeechModule> &words = speech();
    if (words.module)
        return words.module->speak(text, wordsPerMinute, out);
    out = Speech();
    return QStringLiteral("Le décompte parlé est impossible : %1. Choisissez le décompte en clics.")
        .arg(words.why);
}

} // namespace CountIn
