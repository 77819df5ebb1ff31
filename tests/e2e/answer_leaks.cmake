# Plays one script with the embedded web host recording every answer, then checks that none
# told a seed not yet revealed or a card still face-down.
execute_process(COMMAND ${CMAKE_COMMAND} -DORVANTA=${ORVANTA} -DSEED_PLAYERS=${SEED_PLAYERS} -DSCRIPT=${SCRIPT}
                        -DWORK=${WORK} "-DARGS=--set server_answers_file=${WORK}.answers"
                        -P ${CMAKE_CURRENT_LIST_DIR}/run_script.cmake
                RESULT_VARIABLE played)
if(NOT played EQUAL 0)
  message(FATAL_ERROR "the play failed (exit ${played})")
endif()
execute_process(COMMAND ${CHECK} ${WORK}/data/server ${WORK}.answers RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "an answer told what it should not (exit ${checked})")
endif()
