# SPDX-License-Identifier: MIT
# Runs the C program over a generated recording: its channels (with units), a channel's values
# and the laps. Called by ctest with GEN (ibtgen), PROGRAM, EMULATOR (may be empty) and WORK.
set(recording ${WORK}/c_program.ibt)
execute_process(COMMAND ${EMULATOR} ${GEN} --laps 2 --gps --seed 3 --out ${recording} RESULT_VARIABLE status
                OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ibtgen failed: ${status}")
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} info ${recording}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE ${recording})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the C program failed (${status}): ${err}")
endif()
foreach(expected "channel SessionTime \\[s\\] type 5 x1" "channel Speed \\[m/s\\] type 4 x1"
                 "top speed [0-9]+\\.[0-9]+ m/s" "lap 1: records [0-9]+\\.\\.[0-9]+, [0-9]+ ms, valid, extractable")
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "no line matching '${expected}' in:\n${out}")
  endif()
endforeach()
