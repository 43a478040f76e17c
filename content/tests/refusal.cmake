# Runs the builder on SRC and passes only if it refuses with a message containing MESSAGE.
execute_process(COMMAND ${BUILDER} --src ${SRC} --out ${OUT} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the builder accepted ${SRC}")
endif()
string(FIND "${err}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the builder refused ${SRC}, but not with \"${MESSAGE}\":\n${err}")
endif()
