// SPDX-License-Identifier: GPL-3.0-or-later
// The player as remote controls see it, without a bus: which properties a change of the window
// touches, and what each request does to the window.
#include "recordingcontrols.h"

#include <mpris/playerstate.h>

#include <QSignalSpy>
#include <QTest>

#include <limits>

using Mpris::PlayerState;
using Mpris::Snapshot;
using Mpris::Track;

// Lets a Snapshot be stored in a QVariant, as the columns of the test tables and QFETCH need. The
// macro specialises a Qt template, so it must stand outside any namespace.
Q_DECLARE_METATYPE(Mpris::Snapshot)

namespace {

// Ten seconds long; the expected results of the seek rows are worked out from this length.
const Track Valse{QStringLiteral("Valse 100"), QStringLiteral("Valses"),
                  QStringLiteral("file:///music/Valses/Valse_100.wav"), 10'000'000};
// Differs from Valse in title, file and length but can be read as well, so a switch between the
// two changes what is described and not what can be done.
const Track Tango{QStringLiteral("Tango"), QStringLiteral("Tango"),
                  QStringLiteral("file:///music/Tango/Tango.wav"), 4'000'000};

// Neither playing nor chosen, with an empty track. None of these four helpers sets the rate, so it
// is the same in all of them, and Rate shows up only in the row that sets it.
Snapshot nothingChosen()
{
    return {};
}
Snapshot chosen(const Track &t)
{
    return {false, true, t};
}
Snapshot playing(const Track &t)
{
    return {true, true, t};
}
// Playing, while the folder was changed under it: no music is chosen any more.
Snapshot playingUnchosen(const Track &t)
{
    return {true, false, t};
}

} // namespace

// Each test drives a PlayerState directly between two ends it can see: Snapshots go in through
// update(), and the results are read from RecordingControls::calls or from spies on the signals.
// The calls are plain function calls in one thread, so the outcome can be checked at once, without
// waiting as the tests on a bus must. Each function, and each row, builds its own controls and
// state, the controls first because the state works on them.
class tst_PlayerState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changedProperties_data()
    {
        QTest::addColumn<Snapshot>("before");
        QTest::addColumn<Snapshot>("after");
        QTest::addColumn<QStringList>("names");
        // The order of the names counts, as the lists are compared as they stand.
        const auto names = [](const char *list) {
            return QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts);
        };
        QTest::newRow("nothing changes") << chosen(Valse) << chosen(Valse) << QStringList();
        QTest::newRow("a music is chosen")
            << nothingChosen() << chosen(Valse) << names("Metadata CanPlay CanPause CanSeek");
        QTest::newRow("the start") << chosen(Valse) << playing(Valse) << names("PlaybackStatus");
        QTest::newRow("the stop") << playing(Valse) << chosen(Valse) << names("PlaybackStatus");
        // Both files can be read and one is chosen before and after, so the three Can properties
        // keep their values.
        QTest::newRow("another variant") << chosen(Valse) << chosen(Tango) << names("Metadata");
        // What plays can still be stopped and moved, so CanPause and CanSeek stay true. Only a new
        // start is impossible, and the track described is still the one playing.
        QTest::newRow("the folder changes while playing")
            << playing(Valse) << playingUnchosen(Valse) << names("CanPlay");
        // CanPlay is not listed, since it already became false when the folder changed.
        QTest::newRow("the end after the folder changed")
            << playingUnchosen(Valse) << nothingChosen()
            << names("PlaybackStatus Metadata CanPause CanSeek");
        Track unreadable = Valse;
        // A negative length stands for one that is not known. Seeking then has no end to keep to,
        // so CanSeek falls, while CanPlay stays as it is.
        unreadable.lengthUs = -1;
        QTest::newRow("the file cannot be read")
            << chosen(Valse) << chosen(unreadable) << names("Metadata CanSeek");
        Snapshot slower = playing(Valse);
        slower.rate = 0.95;
        QTest::newRow("the tempo changes") << playing(Valse) << slower << names("Rate");
    }
    void changedProperties()
    {
        QFETCH(Snapshot, before);
        QFETCH(Snapshot, after);
        QFETCH(QStringList, names);
        RecordingControls controls;
        PlayerState state(controls);
        // Done before the spy exists, so the signal for reaching the starting state is not
        // counted.
        state.update(before);
        QSignalSpy changed(&state, &PlayerState::changed);
        state.update(after);
        if (names.isEmpty()) {
            QCOMPARE(changed.size(), 0);
        } else {
            // However many properties an update touches, they come together in one signal, which
            // carries their names as its first argument.
            QCOMPARE(changed.size(), 1);
            QCOMPARE(changed.at(0).at(0).toStringList(), names);
        }
    }

    // Each request, from each state, as the window sees it.
    void requests_data()
    {
        QTest::addColumn<Snapshot>("now");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("request");
        QTest::addColumn<qint64>("argument");
        QTest::addColumn<QStringList>("calls");
        // The position is where the window stands before the request. The argument is the offset
        // for Seek and the target for SetPosition; the other requests ignore it.
        const auto row = [](const char *name, const Snapshot &now, qint64 position,
                            const char *request, qint64 argument, QStringList calls) {
            QTest::newRow(name) << now << position << QString::fromLatin1(request) << argument
                                << calls;
        };
        const QStringList none;
        const QStringList play{QStringLiteral("play")};
        const QStringList stop{QStringLiteral("stop")};
        const auto seek = [](qint64 to) { return QStringList{QStringLiteral("seek %1").arg(to)}; };
        constexpr qint64 Max = std::numeric_limits<qint64>::max();
        constexpr qint64 Min = std::numeric_limits<qint64>::min();

        row("toggle while stopped starts", chosen(Valse), 0, "PlayPause", 0, play);
        row("toggle while playing stops", playing(Valse), 0, "PlayPause", 0, stop);
        row("toggle with nothing chosen", nothingChosen(), 0, "PlayPause", 0, none);
        // Playing is looked at before chosen: what sounds can be stopped even when it could not be
        // started again.
        row("toggle stops what plays unchosen", playingUnchosen(Valse), 0, "PlayPause", 0, stop);
        row("play while stopped", chosen(Valse), 0, "Play", 0, play);
        // Unlike the toggle, Play never stops and does not start over.
        row("play while playing", playing(Valse), 0, "Play", 0, none);
        row("play with nothing chosen", nothingChosen(), 0, "Play", 0, none);
        // There is no separate paused state: Pause reaches the window as a stop.
        row("pause stops", playing(Valse), 0, "Pause", 0, stop);
        row("pause while stopped", chosen(Valse), 0, "Pause", 0, none);
        row("stop while playing", playing(Valse), 0, "Stop", 0, stop);
        row("stop while stopped", chosen(Valse), 0, "Stop", 0, none);

        // Seek counts from the present position: 1000000 + 2500000 = 3500000.
        row("seek forward", playing(Valse), 1'000'000, "Seek", 2'500'000, seek(3'500'000));
        row("seek back", playing(Valse), 6'000'000, "Seek", -1'000'000, seek(5'000'000));
        row("seek while stopped moves the start", chosen(Valse), 1'000'000, "Seek", 1'000'000,
            seek(2'000'000));
        // Seek keeps its target within the track: 1000000 - 2000000 would be -1000000 and becomes
        // 0. In the next row 9000000 + 2000000 = 11000000 becomes the length, 10000000.
        row("seek back before the start", playing(Valse), 1'000'000, "Seek", -2'000'000, seek(0));
        row("seek past the end", playing(Valse), 9'000'000, "Seek", 2'000'000, seek(10'000'000));
        // 9000000 plus the largest 64-bit number does not fit in 64 bits, so the target cannot be
        // found by adding first and limiting afterwards. The result must still be the end of the
        // track.
        row("seek by the largest offset", playing(Valse), 9'000'000, "Seek", Max, seek(10'000'000));
        // This number has no positive counterpart in 64 bits, so turning its sign round to compare
        // it would overflow.
        row("seek by the smallest offset", playing(Valse), 9'000'000, "Seek", Min, seek(0));
        row("seek with nothing chosen", nothingChosen(), 0, "Seek", 1'000'000, none);
        Track unreadable = Valse;
        unreadable.lengthUs = -1;
        row("seek in a file that cannot be read", chosen(unreadable), 0, "Seek", 1'000'000, none);

        row("set position", playing(Valse), 0, "SetPosition", 4'000'000, seek(4'000'000));
        // The end itself is allowed. One microsecond more, 10000001 below, is ignored, not drawn
        // back to the end as Seek would do; the same goes for -1.
        row("set position to the end", playing(Valse), 0, "SetPosition", 10'000'000,
            seek(10'000'000));
        row("set position while stopped", chosen(Valse), 0, "SetPosition", 0, seek(0));
        row("set position before the start", playing(Valse), 0, "SetPosition", -1, none);
        row("set position past the end", playing(Valse), 0, "SetPosition", 10'000'001, none);
        row("set position, nothing chosen", nothingChosen(), 0, "SetPosition", 0, none);

        // Raise and Quit depend neither on a chosen music nor on whether one plays.
        row("raise", nothingChosen(), 0, "Raise", 0, QStringList{QStringLiteral("raise")});
        row("quit", playing(Valse), 0, "Quit", 0, QStringList{QStringLiteral("quit")});
    }
    void requests()
    {
        QFETCH(Snapshot, now);
        QFETCH(qint64, position);
        QFETCH(QString, request);
        QFETCH(qint64, argument);
        QFETCH(QStringList, calls);
        RecordingControls controls;
        // Set before the request, since a relative seek reads it from the controls.
        controls.position = position;
        PlayerState state(controls);
        state.update(now);
        QSignalSpy seeked(&state, &PlayerState::seeked);
        if (request == QLatin1String("PlayPause"))
            state.playPause();
        else if (request == QLatin1String("Play"))
            state.play();
        else if (request == QLatin1String("Pause"))
            state.pause();
        else if (request == QLatin1String("Stop"))
            state.stop();
        else if (request == QLatin1String("Seek"))
            state.seek(argument);
        else if (request == QLatin1String("SetPosition"))
            state.setPosition(state.trackId(), argument);
        else if (request == QLatin1String("Raise"))
            state.raise();
        else if (request == QLatin1String("Quit"))
            state.quit();
        QCOMPARE(controls.calls, calls);
        // A jump is told with the position the window then reports.
        const bool jumped = !calls.isEmpty() && calls.first().startsWith(QLatin1String("seek"));
        // Remote controls work out the running position themselves and need to hear of a jump, but
        // a refused seek must not announce one.
        QCOMPARE(seeked.size(), jumped ? 1 : 0);
        if (jumped)
            QCOMPARE(seeked.at(0).at(0).value<int64_t>(), controls.position);
    }

    // A tempo asked from afar: within the range, to the whole percent; anything else changes
    // nothing.
    void rates_data()
    {
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("asked");
        QTest::addColumn<QStringList>("calls");
        const QStringList none;
        // The text is the one QString::arg() makes of a double, without needless zeros: 1.0 is
        // recorded as "rate 1".
        const auto rate = [](const char *r) { return QStringList{QStringLiteral("rate ") + r}; };
        constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
        constexpr double Inf = std::numeric_limits<double>::infinity();
        QTest::newRow("slower") << 1.0 << 0.9 << rate("0.9");
        QTest::newRow("faster") << 1.0 << 1.1 << rate("1.1");
        QTest::newRow("the lowest") << 1.0 << 0.75 << rate("0.75");
        QTest::newRow("the highest") << 1.0 << 1.25 << rate("1.25");
        QTest::newRow("back to the variant's") << 0.9 << 1.0 << rate("1");
        // 0.954 is 95.4 percent, which rounds to 95, so the window is asked for 0.95.
        QTest::newRow("to the whole percent") << 1.0 << 0.954 << rate("0.95");
        // The rate asked for is the one the Snapshot already reports, so the window is not
        // troubled.
        QTest::newRow("the same") << 0.9 << 0.9 << none;
        // Rates outside the range are dropped, not drawn to its nearest end: 0.74 does not become
        // 0.75.
        QTest::newRow("below the range") << 1.0 << 0.74 << none;
        QTest::newRow("above the range") << 1.0 << 1.26 << none;
        // Zero is treated like any other rate out of range; it does not stop the music.
        QTest::newRow("zero") << 1.0 << 0.0 << none;
        QTest::newRow("negative") << 1.0 << -1.0 << none;
        // Comparisons with NaN are false, so a check that only asks whether the rate is below or
        // above the range would let it pass.
        QTest::newRow("not a number") << 1.0 << Nan << none;
        QTest::newRow("infinite") << 1.0 << Inf << none;
        QTest::newRow("minus infinite") << 1.0 << -Inf << none;
    }
    void rates()
    {
        QFETCH(double, now);
        QFETCH(double, asked);
        QFETCH(QStringList, calls);
        RecordingControls controls;
        PlayerState state(controls);
        // The present rate comes from the Snapshot, as the window reports it, not from an earlier
        // setRate().
        Snapshot s = playing(Valse);
        s.rate = now;
        state.update(s);
        state.setRate(asked);
        QCOMPARE(controls.calls, calls);
    }

    // A track's id is an object path of the program's own, the same while the same file is
    // chosen or plays, another one for another file; there is none without a track.
    void trackIds()
    {
        RecordingControls controls;
        PlayerState state(controls);
        QCOMPARE(state.trackId(), QString());
        state.update(chosen(Valse));
        const QString valse = state.trackId();
        QVERIFY2(valse.startsWith(QLatin1String("/org/example/Velmaro/")), qPrintable(valse));
        // Starting the same file changes the state but not the track, so a client may go on using
        // the id it has.
        state.update(playing(Valse));
        QCOMPARE(state.trackId(), valse);
        state.update(chosen(Tango));
        const QString tango = state.trackId();
        QVERIFY(tango != valse);
        state.update(nothingChosen());
        QCOMPARE(state.trackId(), QString());
        state.update(chosen(Valse));
        // Valse comes back after a time with no track and gets a new id, so an id held from before
        // does not become valid again. It follows that an id cannot be made from the file's name
        // alone.
        QVERIFY(state.trackId() != valse);
        QVERIFY(state.trackId() != tango);
    }

    // A position for a track that is no longer the current one is stale and ignored.
    void staleTrack()
    {
        RecordingControls controls;
        PlayerState state(controls);
        state.update(playing(Valse));
        const QString valse = state.trackId();
        // The track changes between the client's reading of the id and its request, as happens
        // when a slow remote control sends its position late.
        state.update(playing(Tango));
        state.setPosition(valse, 1'000'000);
        // The path that MPRIS reserves for the absence of a track; it matches no current id
        // either.
        state.setPosition(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"), 1'000'000);
        QCOMPARE(controls.calls, QStringList());
        // The same position with the current id goes through, as 1000000 lies within Tango's
        // 4000000. So it was the ids that held back the two requests before.
        state.setPosition(state.trackId(), 1'000'000);
        QCOMPARE(controls.calls, QStringList{QStringLiteral("seek 1000000")});
    }
};

// A QCoreApplication is enough, as neither a window nor a bus takes part.
QTEST_GUILESS_MAIN(tst_PlayerState)
#include "tst_playerstate.moc"
