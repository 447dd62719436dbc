// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TRepertoires;

// Adds a root to the tree for every folder of the working directory, hidden ones included.
void scanWorkingDirectory(TRepertoires &tree);
