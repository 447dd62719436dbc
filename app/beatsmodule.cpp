// SPDX-License-Identifier: GPL-3.0-or-later
// The velmaro-beats module: the beats' search with libqm-dsp.
#include "latecalls.h"

#include <beats/tracker.h>

class BeatsModule : public QObject, public BeatSearchModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VELMARO_BEAT_SEARCH_MODULE)
    Q_INTERFACES(BeatSearchModule)
public:
    Beats::Analysis analyseMusic(const QByteArray &wav, const std::atomic<bool> *cancel) override
    {
        return Beats::analyseMusic(wav, cancel);
    }
};

#include "beatsmodule.moc"
