# The seam between the accessory and the host, as the includes of the tree draw it:
#   - no file of the accessory (shell, calc, decimal, clock, spooler, platform) includes host/
#     or app/;
#   - no file of the host includes the accessory, except platform/abi, the definitions both
#     halves read alike. The host's tests call the host as the accessory does, through
#     platform/'s operations, and may include platform/ for that, never the shell or a tool.
# app/ is the one place that knows both halves. Each offending include is listed, and the
# check fails when there is one.
#
#   cmake -DSOURCE_DIR=<the tree> -P seam_check.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "seam_check: SOURCE_DIR is not set")
endif()

set(accessory shell calc decimal clock spooler platform)
set(offences "")
set(scanned 0)

# The folder of the tree an include names: relative to the including file when it lies
# there, else from the tree's root.
function(included_path file inc out)
  get_filename_component(dir ${file} DIRECTORY)
  get_filename_component(beside ${dir}/${inc} ABSOLUTE)
  if(EXISTS ${beside})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${beside})
  else()
    get_filename_component(rooted ${SOURCE_DIR}/${inc} ABSOLUTE)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${rooted})
  endif()
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

function(first_part path out)
  string(REGEX MATCH "^[^/]+" part "${path}")
  set(${out} "${part}" PARENT_SCOPE)
endfunction()

foreach(top ${accessory} host)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.h)
  foreach(file ${files})
    math(EXPR scanned "${scanned} + 1")
    file(RELATIVE_PATH me ${SOURCE_DIR} ${file})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
      included_path(${file} "${inc}" target)
      first_part("${target}" part)
      set(bad FALSE)
      if(top STREQUAL "host")
        if(part IN_LIST accessory AND NOT target MATCHES "^platform/abi/")
          set(bad TRUE)
          if(me MATCHES "/tests/" AND part STREQUAL "platform")
            set(bad FALSE)
          endif()
        endif()
      elseif(part STREQUAL "host" OR part STREQUAL "app" OR target MATCHES "^\\.\\./")
        set(bad TRUE)
      endif()
      if(bad)
        list(APPEND offences "${me} includes \"${inc}\"")
      endif()
    endforeach()
  endforeach()
endforeach()

if(scanned EQUAL 0)
  message(FATAL_ERROR "seam_check: no source files under ${SOURCE_DIR}")
endif()
if(offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "The seam between the accessory and the host is crossed:\n  ${text}")
endif()
message(STATUS "seam_check: ${scanned} files, no include crosses the seam")
