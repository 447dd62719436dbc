// SPDX-License-Identifier: GPL-3.0-or-later
#include "librarynoise.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <cstdint>
#include <sanitizer/common_interface_defs.h>
#endif

// Swaps descriptor 2 itself, so library output lands in the memory file whether it comes through
// stdio or straight from write(); when saving, creating or swapping fails, both descriptors become
// -1 and stderr stays in use.
LibraryNoise::LibraryNoise()
{
    std::fflush(stderr);
    m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    m_noise = ::memfd_create("velmaro-variants-stderr", MFD_CLOEXEC);
    if (m_saved < 0 || m_noise < 0 || ::dup2(m_noise, STDERR_FILENO) < 0) {
        if (m_saved >= 0)
            ::close(m_saved);
        if (m_noise >= 0)
            ::close(m_noise);
        m_saved = m_noise = -1;
        return;
    }
    // A second duplicate, since fclose() on m_out closes its descriptor and m_saved is still
    // needed for the restore.
    m_out = ::fdopen(::fcntl(m_saved, F_DUPFD_CLOEXEC, 3), "w");
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_report_fd(reinterpret_cast<void *>(intptr_t(m_saved)));
#endif
}

LibraryNoise::~LibraryNoise()
{
    if (m_saved < 0)
        return;
    if (m_out)
        std::fclose(m_out);
    // Flushed before the swap back, or text still buffered would reach the real standard error.
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_report_fd(reinterpret_cast<void *>(intptr_t(STDERR_FILENO)));
#endif
    ::close(m_saved);
    ::close(m_noise);
}

bool LibraryNoise::heard() const
{
    std::fflush(stderr);
    struct stat st;
    return m_noise >= 0 && ::fstat(m_noise, &st) == 0 && st.st_size > 0;
}
