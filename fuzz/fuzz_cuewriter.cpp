// SPDX-License-Identifier: GPL-3.0-or-later
// The cue writer under arbitrary files: read and written back unchanged, every file gives its
// own bytes; edited, what is written reads back as the rows the editor held, or is refused by
// the number of a row.

#include "check.h"

#include "cuewriter/cuedocument.h"

#include <QByteArray>
#include <QHashFunctions>

#include <cstdint>

namespace {

// The rows as the reader gives them back: time and caption.
QList<QPair<qint64, QString>> shown(const CueDocument &doc)
{
    QList<QPair<qint64, QString>> out;
    for (const CueRow &row : doc.rows())
        out.append({row.tenths, row.caption});
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    CueDocument doc = CueDocument::fromBytes(bytes);
    const CueDocument::Composed same = doc.compose();
    FUZZ_CHECK(same.error.isEmpty());
    FUZZ_CHECK(same.warnings.isEmpty());
    FUZZ_CHECK(same.bytes == bytes);

    // Edits steered by the input's hash: taps, a new caption, a row gone.
    quint64 state = qHash(bytes, 0x5eed) | 1;
    const auto next = [&state](quint64 below) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return below == 0 ? 0 : state % below;
    };
    const QString captions[] = {QStringLiteral("Tournez"), QStringLiteral(" un blanc"),
                                QStringLiteral("Été"), QStringLiteral("→"), QStringLiteral("*")};
    for (int i = 0; i < 3; ++i)
        doc.addTap(int(next(60000)));
    if (!doc.rows().isEmpty())
        doc.setCaption(int(next(doc.rows().size())), captions[next(5)]);
    if (!doc.rows().isEmpty())
        doc.setTime(int(next(doc.rows().size())), qint64(next(1000)));
    if (doc.rows().size() > 1)
        doc.removeRow(int(next(doc.rows().size())));
    const CueDocument::Composed edited = doc.compose();
    if (!edited.error.isEmpty()) {
        FUZZ_CHECK(edited.error.startsWith(QStringLiteral("Ligne ")));
        return 0;
    }
    FUZZ_CHECK(shown(CueDocument::fromBytes(edited.bytes)) == shown(doc));
    return 0;
}
