# `cmake --install` and `cpack`.
#   macOS: a self-contained Baylo.app (Qt, its plug-ins and the QML modules the screens import inside
#          the bundle, ad-hoc signed); `cpack` wraps it in a disk image to drag to Applications.
#   Linux: bin/baylo with its three libraries in lib/baylo (the window's is loaded only when a window is
#          wanted), a desktop entry, the icon, the command line's
#          bash, zsh and fish completions and manual page; Qt is the system's. The autostart entry is written per user by the "Start at login" switch.
#          `cpack` makes a Debian package of the same files under /usr (debian.cmake).
include(GNUInstallDirs)

if(APPLE)
    set_target_properties(baylo PROPERTIES INSTALL_RPATH "@executable_path/../Frameworks")
    set_target_properties(App baylo_engine baylo_window PROPERTIES INSTALL_RPATH "@loader_path")
    install(TARGETS baylo BUNDLE DESTINATION .)
    # The program looks for the window library in ../Frameworks beside itself.
    install(TARGETS App baylo_engine baylo_window LIBRARY DESTINATION Baylo.app/Contents/Frameworks)

    # Off where a package manager keeps Qt for the programs built on it (the Homebrew formula): the bundle
    # then runs on the Qt it was built with, whatever else is installed.
    option(BAYLO_BUNDLE_QT "Copy Qt's frameworks, plug-ins and QML modules into Baylo.app (macdeployqt)" ON)
    if(BAYLO_BUNDLE_QT)
        set(qt_bin_hints "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/bin")
        if(TARGET Qt6::qmake)
            get_target_property(qmake Qt6::qmake IMPORTED_LOCATION)
            get_filename_component(qmake_dir "${qmake}" DIRECTORY)
            list(APPEND qt_bin_hints "${qmake_dir}")
        endif()
        find_program(BAYLO_MACDEPLOYQT macdeployqt HINTS ${qt_bin_hints})
        if(NOT BAYLO_MACDEPLOYQT)
            message(WARNING "macdeployqt was not found: `cmake --install` cannot make a self-contained Baylo.app")
        endif()
    endif()
    # The command line is the bundle's program; its completion and manual travel inside, for
    # scripts/install-shell-integration to link onto the search paths.
    set(BAYLO_BUNDLE_RESOURCES ${commandline_files})
    set(deploy "")
    if(BAYLO_BUNDLE_QT AND BAYLO_MACDEPLOYQT)
        set(deploy "${BAYLO_MACDEPLOYQT}")
    endif()
    # macdeployqt copies the frameworks, plug-ins and QML modules that the screens' imports name; the
    # Baylo module itself is compiled into libApp. The program links Qt Core and Network alone, so the
    # window library and libApp are named to it as well: the frameworks they need (Qt Quick, Widgets, Gui)
    # and the platform plug-ins come with them. The bundle is signed after everything is in it, so this is
    # the project's last install rule, whatever other folders install after this one.
    set(finish "
        set(BAYLO_APP \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/Baylo.app\")
        set(BAYLO_RESOURCES \"${BAYLO_BUNDLE_RESOURCES}\")
        set(BAYLO_MACDEPLOYQT \"${deploy}\")
        set(BAYLO_DEPLOY_ARGS \"-executable=\${BAYLO_APP}/Contents/Frameworks/$<TARGET_FILE_NAME:baylo_window>;-executable=\${BAYLO_APP}/Contents/Frameworks/$<TARGET_FILE_NAME:App>;-qmldir=${PROJECT_SOURCE_DIR}/app/screens;-qmlimport=${CMAKE_BINARY_DIR}/qml;-libpath=${QT6_INSTALL_PREFIX}/lib;-always-overwrite\")
        include(\"${CMAKE_CURRENT_SOURCE_DIR}/finishbundle.cmake\")
    ")
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL install CODE [==[${finish}]==])")

    set(CPACK_GENERATOR DragNDrop)
    set(CPACK_DMG_VOLUME_NAME Baylo)
else()
    set_target_properties(baylo PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/baylo")
    set_target_properties(App baylo_engine baylo_window PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS baylo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The program looks for the window library in ../lib/baylo beside itself.
    install(TARGETS App baylo_engine baylo_window LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/baylo)
    install(FILES icon/baylo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    # The entry names the program where it is installed, which `--prefix` (or the package's /usr) may
    # change after configuring. It is written to a file of each destination's own, so that two installs
    # running at once (an install and a package, in parallel tests) never ship each other's entry.
    install(CODE "
        set(BAYLO_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/baylo\")
        string(MD5 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        set(entry \"${CMAKE_CURRENT_BINARY_DIR}/installed/\${destination}/baylo.desktop\")
        configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/baylo.desktop.in\" \"\${entry}\" @ONLY)
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE
            FILES \"\${entry}\")
    ")
    # Each shell's completion where that shell looks for it.
    install(FILES ${commandline_dir}/baylo.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME baylo)
    install(FILES ${commandline_dir}/_baylo DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
    install(FILES ${commandline_dir}/baylo.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
    install(FILES ${commandline_dir}/baylo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

    include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
endif()

set(CPACK_PACKAGE_NAME Baylo)
set(CPACK_PACKAGE_VENDOR Baylo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Baylo-${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Manage the macOS Dock from the menu bar")
include(CPack)
