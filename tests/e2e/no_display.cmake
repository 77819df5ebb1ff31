# Starts the game for a window where there is no display: it must fail and point at --headless.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
                        ${ORVANTA} --data-dir ${WORK}/data --settings ${WORK}/none.json
                TIMEOUT 30 RESULT_VARIABLE rc ERROR_VARIABLE err)
message("${err}")
if(rc EQUAL 0 OR NOT rc MATCHES "^[0-9]+$")
  message(FATAL_ERROR "expected a non-zero exit, got '${rc}'")
endif()
string(FIND "${err}" "--headless" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the message does not name --headless")
endif()
