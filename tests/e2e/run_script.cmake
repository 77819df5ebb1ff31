# Runs one script against the real binary in a fresh data folder.
# A script whose name ends in .fail.orv must fail; its "# expect-error: TEXT" line says what
# the message must contain.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# A "# args: ..." line gives the game further command-line arguments; a part's own "# args:"
# line adds to them for that run (a later --set of the same key wins).
function(script_args file out)
  file(STRINGS ${file} line REGEX "^# args: ")
  string(REPLACE "# args: " "" line "${line}")
  separate_arguments(args UNIX_COMMAND "${line}")
  set(${out} ${args} PARENT_SCOPE)
endfunction()
script_args(${SCRIPT} extra)
# ARGS: further arguments from the test itself (the same script played another way).
if(DEFINED ARGS)
  separate_arguments(test_args UNIX_COMMAND "${ARGS}")
  list(APPEND extra ${test_args})
endif()
# "# seed-players: N" registers N players on the embedded web host's storage before the run.
file(STRINGS ${SCRIPT} seed_line REGEX "^# seed-players: ")
if(seed_line)
  string(REPLACE "# seed-players: " "" seed_count "${seed_line}")
  execute_process(COMMAND ${SEED_PLAYERS} ${WORK}/data/server ${seed_count} RESULT_VARIABLE seed_rc)
  if(NOT seed_rc EQUAL 0)
    message(FATAL_ERROR "seeding the players failed (exit ${seed_rc})")
  endif()
endif()
# WINDOW=1 plays the script in a real window (under a virtual X server), in real time.
if(WINDOW)
  # AUDIO names the sound driver (dummy by default); "none" leaves the choice to SDL, which on
  # a machine without a sound card finds no device at all; "absent" names no driver there is,
  # so the game has no sound at all.
  if(NOT DEFINED AUDIO)
    set(AUDIO dummy)
  endif()
  if(AUDIO STREQUAL "none")
    unset(ENV{SDL_AUDIODRIVER})
  else()
    set(ENV{SDL_AUDIODRIVER} ${AUDIO})
  endif()
  # The X and D-Bus client libraries keep allocations until exit; our own code's leaks are
  # checked by the headless runs of the same scripts.
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
  set(launch ${XVFB_RUN} -a -s "-screen 0 1024x768x24" ${ORVANTA})
else()
  set(launch ${ORVANTA} --headless)
endif()
# "# alongside: FILE" plays FILE at the same time in a second copy of the game (a data folder of
# its own), pointed at this run's web host and room server once they are up: two players at one
# table. The two scripts keep step through `await`.
file(STRINGS ${SCRIPT} alongside_line REGEX "^# alongside: ")
get_filename_component(script_dir ${SCRIPT} DIRECTORY)
if(alongside_line)
  string(REPLACE "# alongside: " "" guest "${alongside_line}")
  script_args(${script_dir}/${guest} guest_extra)
  # The host writes web_host last, after the config.xml of its room server.
  set(wait_for_host [=[n=0; until [ -s "$0" ] || [ $n -gt 300 ]; do sleep 0.1; n=$((n+1)); done; exec "$@" --set web_host="$(cat "$0")"]=])
  execute_process(COMMAND ${launch} --data-dir ${WORK}/data --settings ${WORK}/none.json --script ${SCRIPT} ${extra}
                  COMMAND sh -c "${wait_for_host}" ${WORK}/data/web_host ${launch} --data-dir ${WORK}/guest
                          --settings ${WORK}/none.json --set room_config=${WORK}/data/config.xml
                          --script ${script_dir}/${guest} ${guest_extra}
                  WORKING_DIRECTORY ${WORK}
                  RESULTS_VARIABLE rcs OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc 0)
  foreach(one ${rcs})
    if(NOT one EQUAL 0)
      set(rc ${one})
    endif()
  endforeach()
else()
  execute_process(COMMAND ${launch} --data-dir ${WORK}/data --settings ${WORK}/none.json
                          --script ${SCRIPT} ${extra}
                  WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
message("${out}${err}")
# "# next: FILE" lines play further scripts afterwards, each a new run of the game on the same
# data folder (as a player who quits and starts again).
file(STRINGS ${SCRIPT} next_lines REGEX "^# next: ")
foreach(line ${next_lines})
  if(NOT rc EQUAL 0)
    break()
  endif()
  string(REPLACE "# next: " "" next "${line}")
  script_args(${script_dir}/${next} part_extra)
  execute_process(COMMAND ${launch} --data-dir ${WORK}/data --settings ${WORK}/none.json
                          --script ${script_dir}/${next} ${extra} ${part_extra}
                  WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${next}: ${out}${err}")
endforeach()
if(SCRIPT MATCHES "\\.fail\\.orv$")
  file(STRINGS ${SCRIPT} want REGEX "^# expect-error: ")
  string(REPLACE "# expect-error: " "" want "${want}")
  if(rc EQUAL 0)
    message(FATAL_ERROR "script was expected to fail but passed")
  endif()
  string(FIND "${err}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "failure message does not say '${want}'")
  endif()
else()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "script failed (exit ${rc})")
  endif()
endif()
# QUIET=1: a player's run writes nothing to the terminal.
if(QUIET AND NOT err STREQUAL "")
  message(FATAL_ERROR "the game wrote to stderr:\n${err}")
endif()
