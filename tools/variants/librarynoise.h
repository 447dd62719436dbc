// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

// What the libraries print on standard error while files are made (the MP3 decoder's raw lines
// about damaged frames, for one) is kept from the user, who gets one line of ours instead. While
// this lives, standard error is an unnamed file in memory and out() is the real standard error,
// for the program's own messages; the sanitizers, in a build that has them, report there too.
class LibraryNoise
{
public:
    LibraryNoise();
    ~LibraryNoise(); // standard error as it was
    LibraryNoise(const LibraryNoise &) = delete;
    LibraryNoise &operator=(const LibraryNoise &) = delete;

    FILE *out() const { return m_out ? m_out : stderr; }
    // Whether a library printed anything so far.
    bool heard() const;

private:
    int m_saved = -1; // the real standard error
    int m_noise = -1;
    FILE *m_out = nullptr;
};
