// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window over a shared folder whose every call is D ms late (the tests' FUSE file system),
// D = 0, 5 and 20: for each action by a click (expanding a folder of 20 sub-folders, choosing a
// piece with 3 variants, F5 until it plays, another folder while a piece is chosen), the calls
// made, the time until it is done and the window loop's longest gap, against `ls -l` of the
// same folder at the same D. Prints its table and rows.
void benchSharedFolder();
