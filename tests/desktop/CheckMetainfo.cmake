# Installs the build into WORK as a package build does (DESTDIR, prefix /usr), then checks the
# installed desktop files: the menu entry ID.desktop and the metadata ID.metainfo.xml, whose id and
# launchable name that entry, and which `appstreamcli validate --no-net` passes with no error or
# warning. Needs CMAKE, BUILD, WORK, ID and APPSTREAMCLI.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${WORK}" "${CMAKE}" --install "${BUILD}" --prefix /usr
    OUTPUT_QUIET ERROR_VARIABLE error RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${error}")
endif()
set(entry "${WORK}/usr/share/applications/${ID}.desktop")
set(metainfo "${WORK}/usr/share/metainfo/${ID}.metainfo.xml")
foreach(file IN ITEMS "${entry}" "${metainfo}")
    if(NOT EXISTS "${file}")
        file(GLOB installed RELATIVE "${WORK}" "${WORK}/usr/share/applications/*" "${WORK}/usr/share/metainfo/*")
        message(FATAL_ERROR "${file} was not installed; installed: ${installed}")
    endif()
endforeach()
file(READ "${metainfo}" text)
foreach(expected IN ITEMS "<id>${ID}</id>" "<launchable type=\"desktop-id\">${ID}.desktop</launchable>")
    string(FIND "${text}" "${expected}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${metainfo} does not hold ${expected}")
    endif()
endforeach()
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo}" OUTPUT_VARIABLE report ERROR_VARIABLE report
    RESULT_VARIABLE status)
message(STATUS "${report}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate --no-net found errors or warnings in ${metainfo}")
endif()
file(REMOVE_RECURSE "${WORK}")
