# Writes OUT with the tree's `git describe`; leaves it alone when the text has not changed, so
# an unchanged tree rebuilds nothing.
execute_process(COMMAND git describe --tags --always --dirty WORKING_DIRECTORY "${SOURCE_DIR}"
                OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR described STREQUAL "")
  set(described "unknown")
endif()
set(text "#include \"version/version.hpp\"\nconst char* orvanta::version() { return \"${described}\"; }\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
