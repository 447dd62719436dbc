// SPDX-License-Identifier: GPL-3.0-or-later
#include "startupscan.h"

#include "repertoires.h"

#include "toolkit/filesearch.h"

// Lists the working directory and hands each folder's bare name to the tree, which makes it a root
// and reads its sub-folders.
void scanWorkingDirectory(TRepertoires &tree)
{
    Toolkit::FileSearch search("*.*", Toolkit::SearchFilter::Everything);
    Toolkit::SearchEntry entry;
    while (search.next(entry)) {
        if (entry.isFolder && entry.name != "." && entry.name != "..")
            tree.Initialise(entry.name);
    }
}
