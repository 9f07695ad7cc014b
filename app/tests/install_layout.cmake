# cmake --install into a fresh prefix: desktrio and desktrio-print in bin, the desktop entry
# in share/applications naming a program that is there, the manual pages in share/man/man1
# and readable by man, the README (the script language) in the doc folder, the icon the entry
# names in the hicolor theme; the entry is valid; the installed desktrio runs.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
include(GNUInstallDirs)
foreach(f bin/desktrio bin/desktrio-print ${CMAKE_INSTALL_DATADIR}/applications/desktrio.desktop
          ${CMAKE_INSTALL_MANDIR}/man1/desktrio.1 ${CMAKE_INSTALL_MANDIR}/man1/desktrio-print.1
          ${CMAKE_INSTALL_DATADIR}/doc/desktrio/README.md
          ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps/desktrio.png
          ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps/desktrio.png
          ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps/desktrio.png)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

file(STRINGS ${PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/desktrio.desktop exec REGEX "^Exec=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" program "${exec}")
if(NOT EXISTS ${PREFIX}/bin/${program})
  message(FATAL_ERROR "the desktop entry starts '${program}', which is not installed")
endif()

# The icon it names is one installed in the icon theme every desktop falls back to.
set(entry ${PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/desktrio.desktop)
file(STRINGS ${entry} icon REGEX "^Icon=")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")
file(GLOB icons ${PREFIX}/${CMAKE_INSTALL_DATADIR}/icons/hicolor/*/apps/${icon}.png)
if(icon STREQUAL "" OR icons STREQUAL "")
  message(FATAL_ERROR "the desktop entry's icon '${icon}' is not installed")
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${entry} OUTPUT_VARIABLE said
                  ERROR_VARIABLE said RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT said STREQUAL "")
    message(FATAL_ERROR "the desktop entry is not valid: ${said}")
  endif()
endif()

execute_process(COMMAND ${PREFIX}/bin/desktrio --version OUTPUT_VARIABLE version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT version MATCHES "^desktrio ")
  message(FATAL_ERROR "the installed desktrio does not run: ${rc} ${version}")
endif()

# Every option --help lists is in the manual page's synopsis, so the two cannot drift apart.
execute_process(COMMAND ${PREFIX}/bin/desktrio --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
file(READ ${PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/desktrio.1 page)
string(REGEX MATCH "\\.SH SYNOPSIS.*\\.SH DESCRIPTION" synopsis "${page}")
string(REPLACE "\\-" "-" synopsis "${synopsis}")
string(REGEX MATCHALL "\n  --[a-z-]+" options "${help}")
if(NOT rc EQUAL 0 OR options STREQUAL "" OR synopsis STREQUAL "")
  message(FATAL_ERROR "cannot read the options of --help (${rc}) or the manual's synopsis")
endif()
foreach(option ${options})
  string(STRIP "${option}" option)
  string(FIND "${synopsis}" "${option}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "--help lists ${option}, the manual page's synopsis does not")
  endif()
endforeach()

find_program(GROFF groff)
if(GROFF)
  foreach(page desktrio.1 desktrio-print.1)
    execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/${page}
                    ERROR_VARIABLE warnings RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
      message(FATAL_ERROR "${page} does not read cleanly: ${warnings}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE ${PREFIX})
