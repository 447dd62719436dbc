# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: scripts/package.sh builds it (cpack in a release build folder).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmaro)
set(CPACK_PACKAGE_VENDOR "The Velmaro developers")
set(CPACK_PACKAGE_CONTACT "The Velmaro developers <velmaro@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-window music player for dance classes")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmaro plays the music of a dance class from WAV files kept in a tree
of folders, each music in several variants such as speed versions. The
teacher picks a folder, a music and a variant; one click on the window
plays it and the next stops it.

Playback can start at a point chosen as a percentage of the music, a text
file beside a music gives timed captions shown in a huge title, one
variant of each music can be marked as its default, and a large clock
shows the time of day. The menu entry starts it in the user's music
folder.

A right press on a variant renders the music at another tempo, its pitch
kept, with Rubber Band; music in FLAC, Ogg, MP3 and the other formats
libsndfile reads is imported as WAV files. velmaro-variants does both from
the command line.")

set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies come from the binary itself; the rest is what the program needs at run
# time without linking to it: an audio server, the launcher's music folder, fonts that stand in
# for the ones the window asks for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "pipewire-pulse | pulseaudio, xdg-user-dirs, fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
