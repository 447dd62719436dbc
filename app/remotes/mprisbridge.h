// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mpris/playerstate.h>

#include <QByteArray>
#include <QObject>

#include <memory>

class PlanRun;
class TForm1;
namespace FsWorker {
class Asker;
}
namespace Mpris {
class Service;
}

// The window as the desktop's media keys, its sound menu, remotes and phones drive it: the
// window's own paths behind the player that goes on the session bus, and what the window shows,
// handed to that player at each change.
class MprisBridge : public QObject, public Mpris::Controls
{
    Q_OBJECT
public:
    // Follows the window, and the plan when there is one.
    MprisBridge(TForm1 &form, PlanRun *plan);
    ~MprisBridge() override;

    // Goes on the session bus (or another connection, by name, for tests); false, with the
    // reason in why, when there is none.
    bool publish(QString *why);
    bool publish(const QString &connectionName, QString *why);
    QString busName() const;
    Mpris::PlayerState &state() { return m_state; }

    bool busy() const override;
    void play() override;
    void stop() override;
    void seek(int64_t positionUs) override;
    int64_t positionUs() const override;
    void raise() override;
    void quit() override;
    void next() override;
    void previous() override;
    void setRate(double rate) override;

private:
    // A selection: folder, music, variant.
    struct Choice
    {
        QByteArray folder, music, variant;
        bool operator==(const Choice &) const = default;
    };
    void windowChanged();
    void windowSeeked();
    Mpris::Snapshot snapshot() const;
    Mpris::Track trackOf(const Choice &choice, int lengthMs) const;
    int trackLengthMs() const;

    TForm1 &m_form;
    PlanRun *m_plan;
    Mpris::PlayerState m_state;
    std::unique_ptr<Mpris::Service> m_service;
    FsWorker::Asker *m_disk; // the chosen variant's length, read by the window's disk worker
    Choice m_playing; // what the current play started with
    // The last length read for a choice not playing, and of which (-1: none, or unplayable).
    Choice m_lengthOf;
    int m_lengthMs = -1;
    bool m_wasPlaying = false;
    bool m_seeking = false; // inside a seek asked from afar, which tells its own jump
};

// Puts the window on the session bus; without one, says so in one line on stderr and leaves
// the window as it is.
std::unique_ptr<MprisBridge> startMprisBridge(TForm1 &form, PlanRun *plan);
