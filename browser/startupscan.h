#pragma once

class TRepertoires;

// Adds a root to the tree for every folder of the working directory, hidden ones included.
void scanWorkingDirectory(TRepertoires &tree);
