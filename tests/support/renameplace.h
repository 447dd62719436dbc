// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fixture.h"
#include "fusemount.h"
#include "treelisting.h"

#include "toolkit/rename.h"

#include <optional>

// How a test renames: with the no-replace rename, by the link-then-unlink way forced, or on a
// file system that refuses the no-replace rename and so takes the other way by itself.
enum class Way { Rename, Fallback, Fuse };

// Where a test's entries live: in src/ of a temporary folder, reached through mnt/, a bindfs
// mount of src/, on the FUSE way.
class Place
{
public:
    explicit Place(Way way)
        : m_fixture({"src/", "mnt/"})
    {
        Toolkit::forceRenameFallbackForTests(way == Way::Fallback);
        if (way == Way::Fuse) {
            m_mount.emplace(m_fixture.root() + "/src", m_fixture.root() + "/mnt");
            m_base = "mnt/";
        }
    }
    ~Place()
    {
        Toolkit::forceRenameFallbackForTests(false);
        // Names that are not UTF-8 are beyond QTemporaryDir's own clean-up.
        removeTree(m_base);
    }
    Place(const Place &) = delete;
    Place &operator=(const Place &) = delete;

    // Empty when the place can be used.
    QByteArray whyNot() const
    {
        if (!m_fixture.isValid())
            return "no temporary folder";
        if (m_mount && !m_mount->isMounted())
            return m_mount->whyNot();
        if (m_mount && !m_mount->refusesNoReplace())
            return "this bindfs accepts RENAME_NOREPLACE, so it does not reach the other way";
        return {};
    }
    // Where the test reaches its entries, and where they really are.
    QByteArray base() const { return m_base; }
    QByteArray backing() const { return "src/"; }

private:
    TreeFixture m_fixture;
    std::optional<FuseMount> m_mount;
    QByteArray m_base = "src/";
};
