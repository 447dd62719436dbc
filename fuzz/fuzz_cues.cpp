// SPDX-License-Identifier: GPL-3.0-or-later
// The cue reader under arbitrary files: the reader, the list of entries, the cursor that parses
// them and the release that the tick runs, each held against the plain rules of models.h.

#include "check.h"
#include "models.h"
#include "scratch.h"

#include "cues/cuecursor.h"
#include "cues/cuefile.h"
#include "cues/cuelist.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr int TerminatorTime = 1677721500;

// A small deterministic generator, seeded by the input, for the choices the input itself does
// not make (which entries to ask for, which positions the fake player reports).
class Choices
{
public:
    explicit Choices(const QByteArray &input)
        : m_state(qHash(input, 0x5eed) | 1)
    {
    }
    quint64 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }

private:
    quint64 m_state;
};

// The entries of the list, in any order they are asked for, against the reads of the text; and
// the entries put back together give the text again.
void checkList(const QByteArray &text, const QByteArrayList &entries, Choices &choices)
{
    CueList list(text);
    FUZZ_CHECK(list.Count() == entries.size());
    QByteArray joined;
    for (int i = 0; i < list.Count(); ++i) {
        const QByteArrayView entry = list.Strings(i);
        FUZZ_CHECK(entry == entries.at(i));
        FUZZ_CHECK(entry.size() <= CueList::ReadLength);
        FUZZ_CHECK(!entry.contains('\n'));
        joined += entry;
        // A read shorter than 254 characters stopped at a line feed, or at the end of the text.
        if (entry.size() < CueList::ReadLength)
            joined += '\n';
    }
    FUZZ_CHECK(joined == text || (!text.endsWith('\n') && joined == text + '\n'));

    // Back and forth, as a rewind and the tick ask for them.
    for (int n = 0; n < 8 && list.Count() > 0; ++n) {
        const int i = choices.below(list.Count());
        FUZZ_CHECK(list.Strings(i) == entries.at(i));
    }
    list.Add("16777215");
    FUZZ_CHECK(list.Count() == entries.size() + 1);
    FUZZ_CHECK(list.Strings(list.Count() - 1) == "16777215");
    if (!entries.isEmpty())
        FUZZ_CHECK(list.Strings(0) == entries.first());
}

// What the cursor yields, entry after entry, from the load to the end of the list.
void checkCursor(const QByteArray &path, const QList<Model::Cue> &cues)
{
    resetCueCursor();
    Charge_textes(path);
    FUZZ_CHECK(Textes_charges);
    FUZZ_CHECK(Textes.has_value() && Textes->Count() == Nombre_textes);
    FUZZ_CHECK(Nombre_textes == cues.size());
    for (int i = 0; i < Nombre_textes; ++i) {
        FUZZ_CHECK(Numero_texte == i + 1);
        FUZZ_CHECK(Temps_texte >= 0);
        FUZZ_CHECK(Temps_texte == cues.at(i).time);
        FUZZ_CHECK(Texte == cues.at(i).caption);
        if (i < Nombre_textes - 1)
            FUZZ_CHECK(Textes->Strings(i).endsWith(Texte));
        Texte_suivant();
    }
    // Past the terminator nothing is pending, and asking again changes nothing.
    for (int n = 0; n < 2; ++n) {
        FUZZ_CHECK(Temps_texte == INT_MAX);
        FUZZ_CHECK(Numero_texte == Nombre_textes);
        FUZZ_CHECK(Texte.isEmpty());
        Texte_suivant();
    }
}

// Ticks with a fake player whose position moves on while the tick reads it, held against the
// release done by hand over the model's cues. Every tick ends, and a run of ticks at the
// largest position empties the list.
void checkRelease(const QList<Model::Cue> &cues, Choices &choices)
{
    rewindCaptions();
    int pending = 0; // the model's pending entry; cues.size() when none is
    const auto timeOf = [&](int i) { return i < cues.size() ? cues.at(i).time : INT_MAX; };
    const auto somePosition = [&]() -> qint64 {
        switch (choices.below(6)) {
        case 0:
            return INT_MAX;
        case 1:
            return 0;
        case 2:
            return choices.below(TerminatorTime);
        default:
            return qint64(timeOf(choices.below(int(cues.size())))) + choices.below(3) - 1;
        }
    };

    for (int tick = 0; tick < 24; ++tick) {
        if (choices.below(8) == 0) {
            rewindCaptions();
            pending = 0;
            FUZZ_CHECK(Numero_texte == 1 && Temps_texte == timeOf(0));
            continue;
        }
        const qint64 start = somePosition();
        const int drift = choices.below(4) == 0 ? choices.below(200) : 0;
        const auto reading = [&](int n) {
            return int(std::clamp<qint64>(start + qint64(n) * drift, 0, INT_MAX));
        };

        int reads = 0;
        int titles = 0;
        QByteArray shown;
        releaseDueCaptions([&] { return reading(reads++); },
                           [&](const QByteArray &text) {
                               ++titles;
                               shown = text;
                           });

        int expectedReads = 0;
        int released = 0;
        QByteArray expectedShown;
        while (released < MaxCaptionsPerTick && reading(expectedReads++) > timeOf(pending)) {
            expectedShown = cues.at(pending).caption;
            ++pending;
            ++released;
        }
        FUZZ_CHECK(reads == expectedReads);
        FUZZ_CHECK(reads <= MaxCaptionsPerTick + 1);
        FUZZ_CHECK(titles == (released > 0 ? 1 : 0));
        FUZZ_CHECK(shown == expectedShown);
        FUZZ_CHECK(Numero_texte == qMin<int>(pending + 1, int(cues.size())));
        FUZZ_CHECK(Temps_texte == timeOf(pending));
    }

    // At a position no music reaches, everything but a saturated time goes within the ticks
    // that the cap per tick allows.
    const int bound = int(cues.size()) / MaxCaptionsPerTick + 2;
    int ticks = 0;
    for (bool released = true; released; ++ticks) {
        FUZZ_CHECK(ticks <= bound);
        released = false;
        releaseDueCaptions([] { return INT_MAX; }, [&](const QByteArray &) { released = true; });
    }
    FUZZ_CHECK(Temps_texte == INT_MAX);
}

// A cue file that cannot be read leaves no caption pending, and nothing is ever released.
void checkUnreadable(const QByteArray &path)
{
    Charge_textes(path);
    FUZZ_CHECK(!Textes_charges);
    FUZZ_CHECK(Textes.has_value() && Textes->Count() == 0);
    FUZZ_CHECK(Nombre_textes == 0 && Numero_texte == 0 && Temps_texte == INT_MAX);
    bool asked = false;
    releaseDueCaptions(
        [&] {
            asked = true;
            return INT_MAX;
        },
        [](const QByteArray &) { FUZZ_CHECK(false); });
    FUZZ_CHECK(!asked);
    rewindCaptions();
    FUZZ_CHECK(Temps_texte == INT_MAX);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray path = scratchFolder() + "Valse lente.txt";
    FUZZ_CHECK(writeWholeFile(path, bytes));
    Choices choices(bytes);

    const std::optional<QByteArray> text = readCueFile(path);
    FUZZ_CHECK(text.has_value());
    FUZZ_CHECK(*text == Model::textMode(bytes));

    const QByteArrayList entries = Model::cueEntries(*text);
    checkList(*text, entries, choices);

    QList<Model::Cue> cues;
    for (const QByteArray &entry : entries)
        cues << Model::parseCue(entry);
    cues << Model::Cue{TerminatorTime, QByteArray()};
    checkCursor(path, cues);
    checkRelease(cues, choices);

    checkUnreadable(scratchFolder() + "missing.txt");
    checkUnreadable(scratchFolder());
    resetCueCursor();
    return 0;
}
