# Run by `cmake --install`: writes Tessaly's desktop entry, whose Exec names the program in the
# program folder under the prefix chosen at install time, and puts it where the desktop's menu and
# "Open with" find it, under Tessaly's reverse-DNS name, which its AppStream metadata names too. Needs
# TESSALY_DESKTOP_DIR (the entry's template), TESSALY_DESKTOP_WORK (a folder of the build to write the
# entry in first), TESSALY_DESKTOP_ID and TESSALY_INSTALL_PROGRAM_DIR.
set(exec "${CMAKE_INSTALL_PREFIX}/${TESSALY_INSTALL_PROGRAM_DIR}/Tessaly")
# The path is quoted for Exec: inside the quotes a backslash, quote, backquote and dollar are escaped
# with a backslash, a percent sign is doubled, and the entry's text rule then doubles each backslash.
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "\$" "\\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
file(READ "${TESSALY_DESKTOP_DIR}/${TESSALY_DESKTOP_ID}.desktop.in" entry)
string(REPLACE "@TESSALY_EXEC@" "\"${exec}\"" entry "${entry}")
file(WRITE "${TESSALY_DESKTOP_WORK}/${TESSALY_DESKTOP_ID}.desktop" "${entry}")
set(applications "${CMAKE_INSTALL_PREFIX}/share/applications")
file(INSTALL "${TESSALY_DESKTOP_WORK}/${TESSALY_DESKTOP_ID}.desktop" DESTINATION "${applications}")
# The desktop's cache of which programs open which types; a package build (DESTDIR) leaves it to the
# system's own triggers.
find_program(TESSALY_UPDATE_DESKTOP_DATABASE update-desktop-database)
if(TESSALY_UPDATE_DESKTOP_DATABASE AND "$ENV{DESTDIR}" STREQUAL "")
    execute_process(COMMAND "${TESSALY_UPDATE_DESKTOP_DATABASE}" "${applications}")
endif()
