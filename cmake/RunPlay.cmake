# Runs one play script against the app on a fresh data folder; a sibling FILE.setup.sh
# (if any) prepares the data folder first.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${APP} --headless --data-dir ${WORK} --script ${SCRIPT} --seconds 600
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "play script ${SCRIPT} failed with ${rc}")
endif()
