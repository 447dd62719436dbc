// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech.h"

#include <espeak-ng/espeak_ng.h>

#include <algorithm>
#include <mutex>

namespace CountIn {

namespace {

// Everything below is reached under this mutex only.
std::mutex speechMutex;
// True once set-up has been tried, whether or not it worked; setUpFailure tells the two apart.
bool setUp = false;
QString setUpFailure;
std::vector<short> *collected = nullptr; // the current call's samples

int collect(short *wav, int count, espeak_EVENT *)
{
    // espeak-ng marks the end of the synthesis with a null wav, which adds nothing. Samples may
    // come in several calls, hence the append.
    if (wav && count > 0 && collected)
        collected->insert(collected->end(), wav, wav + count);
    return 0; // go on
}

QString statusText(espeak_ng_STATUS status)
{
    char text[256] = {};
    espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

QString unavailable(const QString &cause)
{
    return QStringLiteral("Le décompte parlé est impossible : %1. Installez le paquet "
                          "espeak-ng-data, ou choisissez le décompte en clics.")
        .arg(cause);
}

// Sets espeak-ng up once; the failure's message, or empty.
QString ensureSetUp()
{
    if (setUp)
        return setUpFailure;
    setUp = true;
    // The data folder from ESPEAK_DATA_PATH, or the installed one.
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    // Freed before the status is looked at, so that the failing path releases it too.
    espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK) {
        setUpFailure = unavailable(QStringLiteral("les données d'espeak-ng sont introuvables"));
        return setUpFailure;
    }
    // The synchronous mode (AUDIO_OUTPUT_SYNCHRONOUS): samples go to the callback only.
    status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    // The voice is chosen only once the output is ready; a failure of either step ends in the same
    // message below.
    if (status == ENS_OK) {
        espeak_SetSynthCallback(collect);
        status = espeak_ng_SetVoiceByName(VoiceName);
    }
    if (status != ENS_OK)
        setUpFailure = unavailable(QStringLiteral("la voix française d'espeak-ng est introuvable"));
    return setUpFailure;
}

} // namespace

QString speak(const QByteArray &text, int wordsPerMinute, Speech &out)
{
    // Reset first, so that a failed call leaves no samples and a rate of 0.
    out = Speech();
    std::lock_guard lock(speechMutex);
    const QString failure = ensureSetUp();
    if (!failure.isEmpty())
        return failure;
    // The rate stays in espeak-ng's global state, so each call sets its own; 500 becomes 450, 60
    // becomes 80.
    espeak_ng_SetParameter(espeakRATE, std::clamp(wordsPerMinute, 80, 450), 0);
    std::vector<short> samples;
    collected = &samples;
    // The size handed over must count the terminating zero: "six" goes as 4 bytes.
    const QByteArray terminated = text + '\0';
    const espeak_ng_STATUS status =
        espeak_ng_Synthesize(terminated.constData(), size_t(terminated.size()), 0, POS_CHARACTER, 0,
                             espeakCHARS_UTF8, nullptr, nullptr);
    // Cleared before the status test, so that no path leaves it pointing at the local vector.
    collected = nullptr;
    if (status != ENS_OK)
        return unavailable(QStringLiteral("espeak-ng n'a pas pu dire « %1 » (%2)")
                               .arg(QString::fromUtf8(text), statusText(status)));
    out.rate = espeak_ng_GetSampleRate();
    out.samples.reserve(samples.size());
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
    for (const short s : samples)
        out.samples.push_back(float(s) / 32768.0f);
    return QString();
}

} // namespace CountIn
