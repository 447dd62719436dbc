// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class CaptionController;
class CountDisplay;
class MprisBridge;
class PlanRun;
class QObject;
class TForm1;

// The parts of the window that other parts and the tests work with.
struct WindowParts
{
    CaptionController *captions = nullptr; // the presses of Temps and the caption editor
    PlanRun *plan = nullptr; // the lesson plan
    CountDisplay *counts = nullptr; // the count of the phrase shown while a piece plays
};

// Builds the window's parts and hands them to each other: new variants and imports, the cue
// editing, the playback keys, the keyboard's ways and what a screen reader is told, then the
// lesson plan. The window knows none of them: each follows it through its signals and works it
// through its commands. The program's entry and the tests call this once the window is built.
WindowParts assembleWindow(TForm1 &form);

// The window from afar: on the session bus (media keys, the desktop's sound menu), and the
// phone remote, off until the user turns it on. The phone remote comes from its module
// (app/phoneremote/phonefactory.h): without it the program runs without a phone, and says why
// on its error output.
struct Remotes
{
    Remotes();
    Remotes(Remotes &&) noexcept;
    ~Remotes();
    std::unique_ptr<MprisBridge> mpris;
    std::unique_ptr<QObject> phone; // a PhoneRemote, or null
};
// The MPRIS part first: the phone's page reads what the desktop is shown.
Remotes assembleRemotes(TForm1 &form, const WindowParts &parts);
