# The Debian package that `cpack` makes on Linux: what `cmake --install` puts under a prefix, under /usr.
set(CPACK_GENERATOR DEB)
# CPack installs with this prefix into its staging folder (DESTDIR), so the desktop entry names /usr/bin/baylo.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(BAYLO_PACKAGE_MAINTAINER "Baylo maintainers" CACHE STRING
    "The Debian package's Maintainer field: a name and <address>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BAYLO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_NAME baylo)
# baylo_<version>_<architecture>.deb; the architecture is dpkg's own (`dpkg --print-architecture`).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The homepage follows project(HOMEPAGE_URL), which the project does not set yet: no field until it does.

# The extended description, under the summary line CPack puts first (CPACK_PACKAGE_DESCRIPTION_SUMMARY).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Baylo switches the Dock between Normal mode and Minimal mode (only running
apps shown), edits every Dock setting and the Dock's items, adds spacer tiles,
saves and loads named presets, undoes any change and keeps an activity log of
every command it runs. Rules switch the Dock by themselves, by display and time
of day. The baylo command does all of it from a terminal, with bash, zsh and
fish completions.")

# The Qt, QCoro and C++ libraries the program and its libraries link, with their versions, come from
# dpkg-shlibdeps. It cannot see what is loaded at run time: the QML modules the screens import (QtQuick,
# QtQuick.Controls.Basic, QtQuick.Templates, Qt.labs.qmlmodels, and the QtQml modules QtQuick imports), and
# the tools run as child processes (ps and pgrep from procps, killall from psmisc, xdg-open for the footer's
# link). The X11 and offscreen platform plug-ins are in libqt6gui6, which the window library links;
# Wayland's is recommended, as X11 programs also run there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qt-labs-qmlmodels, qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, \
qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, procps, psmisc, xdg-utils")
# Without them: the log's emoji come out as boxes, and `baylo rules check` lists no displays on X11.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, qt6-wayland, x11-xserver-utils")
