# Runs a libFuzzer target for SECONDS over a copy of CORPUS in WORK_DIR; fails on any finding and
# names the input that caused it (WORK_DIR/crash-*, leak-*, timeout-*, oom-*).
foreach(var FUZZER CORPUS WORK_DIR SECONDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunFuzzer.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${CORPUS}/ DESTINATION ${WORK_DIR}/corpus)

execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -seed=1 -rss_limit_mb=2048 -timeout=10
          -max_len=16384 -print_final_stats=1 -artifact_prefix=${WORK_DIR}/ ${WORK_DIR}/corpus
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE result)

file(GLOB findings ${WORK_DIR}/crash-* ${WORK_DIR}/leak-* ${WORK_DIR}/timeout-* ${WORK_DIR}/oom-*)
if(NOT result EQUAL 0 OR findings)
  message(FATAL_ERROR "${FUZZER} found a problem (exit ${result}); inputs: ${findings}\n"
                      "Replay one with: ${FUZZER} <input>")
endif()
