# Installation: a program folder holding the executable and every file it
# reads beside it, a bin/ link into that folder, and what a desktop needs to
# list the program (desktop entry, hicolor icons, AppStream metadata).
#
#   cmake --install build --prefix ~/.local     for one user
#   sudo cmake --install build                  system-wide, under /usr/local

include(GNUInstallDirs)
# Folders readable by every user whatever the umask of the one installing
# (a package checker insists on it too).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(KESMIRA_INSTALL_PROGRAMDIR "lib/kesmira" CACHE STRING
    "Program folder (relative to the prefix): the executable and the files it reads")

# The folders this install makes are listed in its manifest after the files,
# so that tools/uninstall.sh removes them again, and no folder that was there
# before. First: the topmost missing folder on the way to each destination.
set(_kesmira_destinations ${KESMIRA_INSTALL_PROGRAMDIR} ${CMAKE_INSTALL_BINDIR}
    ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/metainfo
    ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    ${CMAKE_INSTALL_DATADIR}/dbus-1/services)
foreach(size 16 32 48 64 128 256)
    list(APPEND _kesmira_destinations ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "
    set(_kesmira_made_folders)
    foreach(_kesmira_destination ${_kesmira_destinations})
        # From the root: the prefix itself may be new.
        set(_kesmira_path)
        string(REPLACE \"/\" \";\" _kesmira_parts \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${_kesmira_destination}\")
        foreach(_kesmira_part \${_kesmira_parts})
            if(_kesmira_part STREQUAL \"\")
                continue()
            endif()
            set(_kesmira_path \"\${_kesmira_path}/\${_kesmira_part}\")
            # (EXISTS asks for read access; a folder we may only pass through exists too.)
            if(NOT IS_DIRECTORY \"\${_kesmira_path}\")
                list(APPEND _kesmira_made_folders \"\${_kesmira_path}\")
                break()
            endif()
        endforeach()
    endforeach()
")

# The catalog tool lives beside the launcher so both read one program folder.
install(TARGETS kesmira kesmira-catalog RUNTIME DESTINATION ${KESMIRA_INSTALL_PROGRAMDIR})
# In a folder of its own: a module, not a library the system's linker should
# know of (nor a package's scripts run ldconfig for).
install(TARGETS kesmira-http kesmira-linkcheck LIBRARY DESTINATION ${KESMIRA_INSTALL_PROGRAMDIR}/modules)

# The whole tree, so files added to it later (the update files) come along.
install(DIRECTORY ${KESMIRA_PROGRAM_FOLDER_SOURCE}/
        DESTINATION ${KESMIRA_INSTALL_PROGRAMDIR})

# The programs find their folder from the resolved path of their executable,
# so bin/kesmira and bin/kesmira-catalog must be symbolic links (a copy or
# wrapper would look in bin/). A relative link keeps the tree movable and works under DESTDIR. Computed at
# install time because --prefix may differ from the configured prefix.
install(CODE "
    set(_kesmira_bindir \"${CMAKE_INSTALL_BINDIR}\")
    set(_kesmira_programdir \"${KESMIRA_INSTALL_PROGRAMDIR}\")
    foreach(_kesmira_var _kesmira_bindir _kesmira_programdir)
        if(NOT IS_ABSOLUTE \"\${\${_kesmira_var}}\")
            set(\${_kesmira_var} \"\${CMAKE_INSTALL_PREFIX}/\${\${_kesmira_var}}\")
        endif()
    endforeach()
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${_kesmira_bindir}\")
    foreach(_kesmira_program kesmira kesmira-catalog)
        file(RELATIVE_PATH _kesmira_target \"\${_kesmira_bindir}\" \"\${_kesmira_programdir}/\${_kesmira_program}\")
        set(_kesmira_link \"\$ENV{DESTDIR}\${_kesmira_bindir}/\${_kesmira_program}\")
        message(STATUS \"Installing: \${_kesmira_link} -> \${_kesmira_target}\")
        file(REMOVE \"\${_kesmira_link}\")
        file(CREATE_LINK \"\${_kesmira_target}\" \"\${_kesmira_link}\" SYMBOLIC)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_kesmira_link}\")
    endforeach()
")

# Both named after the application ID; the version and its date come from
# the project, as everywhere.
configure_file(${PROJECT_SOURCE_DIR}/assets/desktop/kesmira.desktop.in
               ${CMAKE_BINARY_DIR}/generated/${KESMIRA_APP_ID}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/${KESMIRA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/assets/desktop/kesmira.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/generated/${KESMIRA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/${KESMIRA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The session bus starts the launcher when a desktop activates it
# (DBusActivatable). The bus wants the program's absolute path, known only
# once the prefix is: written at install time.
install(CODE "
    set(_kesmira_bindir \"${CMAKE_INSTALL_BINDIR}\")
    if(NOT IS_ABSOLUTE \"\${_kesmira_bindir}\")
        set(_kesmira_bindir \"\${CMAKE_INSTALL_PREFIX}/\${_kesmira_bindir}\")
    endif()
    set(_kesmira_service \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services/${KESMIRA_APP_ID}.service\")
    message(STATUS \"Installing: \${_kesmira_service}\")
    file(WRITE \"\${_kesmira_service}\" \"[D-BUS Service]\\nName=${KESMIRA_APP_ID}\\nExec=\${_kesmira_bindir}/kesmira\\n\")
    file(CHMOD \"\${_kesmira_service}\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_kesmira_service}\")
")

# The window icon's artwork at the theme's usual sizes.
foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/kesmira-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${KESMIRA_APP_ID}.png)
endforeach()

# Manual pages of both programs. Debian keeps them compressed; the package
# build asks for that (gzip -9n, so the bytes do not depend on the time).
option(KESMIRA_COMPRESS_MANPAGES "Install the manual pages gzip-compressed" OFF)
foreach(template ${PROJECT_SOURCE_DIR}/app/kesmira.1.in ${PROJECT_SOURCE_DIR}/catalogtool/kesmira-catalog.1.in)
    get_filename_component(name ${template} NAME_WLE)
    # Filled in first (the version), so that an edited page is made anew.
    configure_file(${template} ${CMAKE_BINARY_DIR}/man/${name} @ONLY)
    set(page ${CMAKE_BINARY_DIR}/man/${name})
    if(KESMIRA_COMPRESS_MANPAGES)
        execute_process(COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/man/${name}
                        OUTPUT_FILE ${CMAKE_BINARY_DIR}/man/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
        set(page ${CMAKE_BINARY_DIR}/man/${name}.gz)
    endif()
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The catalog tool's bash completion (loaded on demand by the name of the
# command).
install(FILES ${PROJECT_SOURCE_DIR}/catalogtool/kesmira-catalog.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME kesmira-catalog)

# Last: each folder made, with every folder below it.
install(CODE "
    list(REMOVE_DUPLICATES _kesmira_made_folders)
    foreach(_kesmira_root \${_kesmira_made_folders})
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_kesmira_root}\")
        file(GLOB_RECURSE _kesmira_below LIST_DIRECTORIES true \"\${_kesmira_root}/*\")
        foreach(_kesmira_entry \${_kesmira_below})
            if(IS_DIRECTORY \"\${_kesmira_entry}\" AND NOT IS_SYMLINK \"\${_kesmira_entry}\")
                list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_kesmira_entry}\")
            endif()
        endforeach()
    endforeach()
")
