# Builds the page as `make web` does, into BUILD_DIR (for the page's tests). Debian's
# emscripten finds its JavaScript modules in /usr/share/nodejs.
foreach(step configure build)
  if(step STREQUAL configure)
    set(command ${EMCMAKE} ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -DCMAKE_BUILD_TYPE=Release)
  else()
    set(command ${CMAKE_COMMAND} --build ${BUILD_DIR} -j 8)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${command}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the page's ${step} failed (${result})")
  endif()
endforeach()
