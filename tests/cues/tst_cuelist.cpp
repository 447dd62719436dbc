// SPDX-License-Identifier: GPL-3.0-or-later
#include "cues/cuelist.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The reads of a text done the plain way: up to 254 characters, stopping after a line feed,
// which is then dropped.
QByteArrayList reads(const QByteArray &text)
{
    QByteArrayList out;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype n = 0;
        while (n < 254 && at + n < text.size())
            if (text.at(at + n++) == '\n')
                break;
        QByteArray read = text.mid(at, n);
        at += n;
        if (read.endsWith('\n'))
            read.chop(1);
        out << read;
    }
    return out;
}

QByteArray line(qsizetype length, char fill)
{
    return QByteArray(length, fill) + '\n';
}

} // namespace

// The entries are counted a block at a time and cut only when asked for; both must agree with
// reading the file read by read, wherever line feeds fall against the blocks.
class tst_CueList : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
};

void tst_CueList::entries_data()
{
    QTest::addColumn<QByteArray>("text");

    QByteArray every;
    for (int length = 0; length <= 600; ++length)
        every += line(length, char('a' + length % 26));
    QTest::newRow("every line length up to 600") << every;

    QRandomGenerator random(20240611);
    QByteArray mixed;
    for (int i = 0; i < 3000; ++i)
        mixed += line(random.bounded(i % 50 == 0 ? 2000 : 300), 'x');
    mixed += QByteArray(777, 'y');
    QTest::newRow("random lengths, long last line without LF") << mixed;

    QTest::newRow("one long line without LF") << QByteArray(1000, 'z');
    QTest::newRow("long line ending in the last block")
        << line(63, 'a') + line(254, 'b') + QByteArray(10, 'c');
    QTest::newRow("only line feeds") << QByteArray(1000, '\n');
}

void tst_CueList::entries()
{
    QFETCH(QByteArray, text);
    const QByteArrayList expected = reads(text);
    const CueList list(text);
    QCOMPARE(list.Count(), expected.size());
    for (int i = 0; i < list.Count(); ++i)
        QCOMPARE(list.Strings(i), expected.at(i));
    // Back to the start, and a jump forward, as a rewind and a nudge ask for them.
    QCOMPARE(list.Strings(0), expected.first());
    QCOMPARE(list.Strings(list.Count() - 1), expected.last());
}

QTEST_GUILESS_MAIN(tst_CueList)
#include "tst_cuelist.moc"
