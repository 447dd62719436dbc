#include "cuecursor.h"

#include "cuefile.h"

#include <QtGlobal>

#include <climits>
#include <cstring>

std::optional<CueList> Textes;
bool Textes_charges = false;
int Nombre_textes = 0;
int Numero_texte = 0;
int Temps_texte = 0;
QByteArray Texte;

namespace {

// The decimal text of hexadecimal FFFFFF: a time no music reaches, closing every list.
const char Terminator[] = "16777215";

qsizetype skipBlanksThenTabs(QByteArrayView entry, qsizetype at)
{
    while (at < entry.size() && entry[at] == ' ')
        ++at;
    while (at < entry.size() && entry[at] == '\t')
        ++at;
    return at;
}

} // namespace

void Charge_textes(const QByteArray &path)
{
    Textes.emplace();
    Textes_charges = false;
    std::optional<QByteArray> text = readCueFile(path);
    if (!text) {
        Nombre_textes = 0;
        Numero_texte = 0;
        Temps_texte = INT_MAX;
        return;
    }
    Textes.emplace(std::move(*text));
    Textes->Add(Terminator);
    Textes_charges = true;
    Nombre_textes = Textes->Count();
    Numero_texte = 0;
    Texte_suivant();
}

void Texte_suivant()
{
    if (!Textes || Numero_texte < 0 || Numero_texte >= Nombre_textes) {
        Temps_texte = INT_MAX;
        return;
    }
    const QByteArrayView entry = Textes->Strings(Numero_texte);
    qsizetype at = skipBlanksThenTabs(entry, 0);

    // Tenths of a second. Past what 32-bit milliseconds hold the time stays at 2147483647 ms,
    // beyond any music, whatever digits follow.
    constexpr qint64 Saturated = INT_MAX / 100 + 1;
    qint64 tenths = 0;
    for (; at < entry.size() && entry[at] >= '0' && entry[at] <= '9'; ++at)
        tenths = qMin(tenths * 10 + (entry[at] - '0'), Saturated);
    Temps_texte = int(qMin<qint64>(tenths * 100, INT_MAX));

    at = skipBlanksThenTabs(entry, at);
    // Into the caption's own buffer: no allocation per entry while it is not shared.
    Texte.resize(entry.size() - at);
    if (!Texte.isEmpty())
        std::memcpy(Texte.data(), entry.data() + at, size_t(Texte.size()));
    ++Numero_texte;
}

void releaseDueCaptions(const std::function<int()> &position,
                        const std::function<void(const QByteArray &)> &Affiche_titre)
{
    if (!Textes_charges)
        return;
    QByteArray shown;
    bool released = false;
    for (int n = 0; n < MaxCaptionsPerTick && position() > Temps_texte; ++n) {
        shown = Texte;
        released = true;
        Texte_suivant();
    }
    if (released)
        Affiche_titre(shown);
}

void rewindCaptions()
{
    Numero_texte = 0;
    Texte_suivant();
}

void resetCueCursor()
{
    Textes.reset();
    Textes_charges = false;
    Nombre_textes = 0;
    Numero_texte = 0;
    Temps_texte = 0;
    Texte = QByteArray();
}
