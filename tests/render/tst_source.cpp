// SPDX-License-Identifier: GPL-3.0-or-later
// The source of a render or an import: what its opening does to descriptors the process holds.
#include <render/source.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

class tst_Source : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failedOpenClosesOnlyItsOwn_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("text") << QByteArray("pas du son");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a WAV header cut short") << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
    }

    // A descriptor that another thread opens while a source fails must survive the source. The
    // system hands out the lowest free number, so a descriptor closed twice would be this one.
    void failedOpenClosesOnlyItsOwn()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("Notes.txt")));
        QFile f(QString::fromUtf8(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
        f.close();

        int other = -1;
        {
            Render::Source source;
            QVERIFY(!source.open(path).ok());
            other = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(other >= 0);
        }
        QVERIFY2(::fcntl(other, F_GETFD) != -1, "a descriptor opened meanwhile was closed");
        ::close(other);
    }
};

QTEST_GUILESS_MAIN(tst_Source)
#include "tst_source.moc"
