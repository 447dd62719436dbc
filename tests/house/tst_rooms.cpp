// SPDX-License-Identifier: GPL-3.0-or-later
// The shape of the house, read from its sources: the window's parts in rooms that include each
// other one way only, the window including none of them, and the libraries below knowing no
// window.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

const QString Top = QStringLiteral(VELMARO_SOURCE_DIR);

struct Source
{
    QString path; // from the top, "app/window/unit1.cpp"
    QString text;
};

QList<Source> sourcesBelow(const QString &folder)
{
    QList<Source> sources;
    QDirIterator it(Top + QLatin1Char('/') + folder,
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            sources.push_back({path.mid(Top.size() + 1), QString::fromUtf8(file.readAll())});
    }
    return sources;
}

// The room of a file of app/: its folder below app/, or "" for the files of app/ itself.
QString roomOf(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    return parts.size() > 2 ? parts.at(1) : QString();
}

QStringList appIncludes(const QString &text)
{
    static const QRegularExpression include(QStringLiteral("#include\\s*[<\"]app/([a-z]+)/"));
    QStringList rooms;
    for (auto it = include.globalMatch(text); it.hasNext();)
        rooms << it.next().captured(1);
    return rooms;
}

// Room -> the rooms it includes.
QHash<QString, QSet<QString>> roomGraph()
{
    QHash<QString, QSet<QString>> graph;
    for (const Source &s : sourcesBelow(QStringLiteral("app"))) {
        const QString room = roomOf(s.path);
        if (room.isEmpty())
            continue;
        graph[room];
        for (const QString &to : appIncludes(s.text))
            if (to != room)
                graph[room].insert(to);
    }
    return graph;
}

// A cycle through the graph as "a -> b -> a", or "" when there is none.
QString findCycle(const QHash<QString, QSet<QString>> &graph)
{
    QHash<QString, int> state; // 1 on the path, 2 done
    QStringList path;
    std::function<QString(const QString &)> visit = [&](const QString &room) -> QString {
        state[room] = 1;
        path << room;
        for (const QString &to : graph.value(room)) {
            if (state.value(to) == 1)
                return (path.mid(path.indexOf(to)) << to).join(QStringLiteral(" -> "));
            if (state.value(to) == 0)
                if (QString found = visit(to); !found.isEmpty())
                    return found;
        }
        path.removeLast();
        state[room] = 2;
        return QString();
    };
    for (auto it = graph.begin(); it != graph.end(); ++it)
        if (state.value(it.key()) == 0)
            if (QString found = visit(it.key()); !found.isEmpty())
                return found;
    return QString();
}

} // namespace

class tst_Rooms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roomsIncludeOneWay()
    {
        const auto graph = roomGraph();
        QVERIFY2(graph.contains(QStringLiteral("window")), "app/window/ not found");
        QVERIFY2(graph.value(QStringLiteral("window")).isEmpty(),
                 qPrintable(QStringLiteral("the window includes ")
                            + QStringList(graph.value(QStringLiteral("window")).values())
                                  .join(QStringLiteral(", "))));
        const QString cycle = findCycle(graph);
        QVERIFY2(cycle.isEmpty(), qPrintable(QStringLiteral("rooms in a circle: ") + cycle));
    }

    // The window's own variables are read by its own files only: the others ask its state.
    void windowStateStaysInTheWindow()
    {
        static const QRegularExpression reads(QStringLiteral("\\bUnit1::(Repertoire|Musique|Vitesse|Debut|Joue|Repertoires|Fichiers|Souris_|Attente_)\\b|using namespace Unit1"));
        QStringList readers;
        for (const Source &s : sourcesBelow(QStringLiteral("app")))
            if (roomOf(s.path) != QStringLiteral("window") && reads.match(s.text).hasMatch())
                readers << s.path;
        QVERIFY2(readers.isEmpty(), qPrintable(readers.join(QStringLiteral(", "))));
    }

    void librariesKnowNoWindow_data()
    {
        QTest::addColumn<QString>("folder");
        for (const char *folder :
             {"toolkit", "audio", "library", "loudness", "countin", "beats", "cues", "cuewriter",
              "render", "browser", "mpris", "plan", "phone", "spoken"})
            QTest::newRow(folder) << QString::fromLatin1(folder);
    }
    void librariesKnowNoWindow()
    {
        QFETCH(QString, folder);
        QStringList including;
        for (const Source &s : sourcesBelow(folder))
            if (!appIncludes(s.text).isEmpty())
                including << s.path;
        QVERIFY2(including.isEmpty(), qPrintable(including.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(tst_Rooms)
#include "tst_rooms.moc"
