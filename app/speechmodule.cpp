// SPDX-License-Identifier: GPL-3.0-or-later
// The velmaro-speech module: the count-in's words with espeak-ng.
#include "latecalls.h"

class SpeechModuleRoot : public QObject, public SpeechModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VELMARO_SPEECH_MODULE)
    Q_INTERFACES(SpeechModule)
public:
    QString speak(const QByteArray &text, int wordsPerMinute, CountIn::Speech &out) override
    {
        return CountIn::speak(text, wordsPerMinute, out);
    }
};

#include "speechmodule.moc"
