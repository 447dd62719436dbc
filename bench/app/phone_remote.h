// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

#include <functional>
#include <vector>

class Monitor;
class TForm1;
struct WindowParts;

// GO sent as the phone's page sends it (the same HTTP request over a loopback socket, by a
// paired phone) until the first frame is heard, against a click on the window's background in
// the same rounds. Prints its row.
void benchPhoneGo(TForm1 &form, const WindowParts &parts, QPoint background, Monitor &monitor,
                  int rounds);
// The program's CPU per second while playing with a phone's push connection open (its reader in
// a process of its own), against the remote off, in the same run. Prints its row.
using CpuSampler = std::function<std::vector<double>(int seconds, const std::function<bool()> &)>;
void benchPhoneCpu(TForm1 &form, const WindowParts &parts, int seconds,
                   const CpuSampler &cpuPerSecond);
