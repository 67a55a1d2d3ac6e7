# cmake -DHUBCLOUD=path/to/hubcloud -DWORK_DIR=scratch/folder -P commands_test.cmake
# Each step runs hubcloud and checks its exit code and a piece of what it printed.

file(REMOVE_RECURSE "${WORK_DIR}")
set(cloud "${WORK_DIR}/cloud")

function(expect code pattern)
  execute_process(COMMAND "${HUBCLOUD}" ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL code)
    message(FATAL_ERROR "hubcloud ${ARGN}: exit ${result}, expected ${code}\n${out}${err}")
  endif()
  if(NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "hubcloud ${ARGN}: output does not match '${pattern}':\n${out}${err}")
  endif()
endfunction()

# Bad arguments are refused before anything is created.
expect(2 "usage: hubcloud")
expect(2 "unknown command \"nope\"" nope --cloud-dir "${cloud}")
expect(2 "--cloud-dir needs a folder" users --cloud-dir)
expect(2 "unknown option --bogus" --bogus users)
expect(2 "not a decimal number" set-version 1.5.2 --cloud-dir "${cloud}")
expect(2 "not a decimal number" set-version abc --cloud-dir "${cloud}")
expect(2 "expected set-version VERSION" set-version --cloud-dir "${cloud}")
expect(2 "not a calendar date" set-period 2024 2 30 12 --cloud-dir "${cloud}")
expect(2 "not a calendar date" set-period 2024 13 1 12 --cloud-dir "${cloud}")
expect(2 "hour 24 is not between 0 and 23" set-period 2024 2 29 24 --cloud-dir "${cloud}")
expect(2 "month \"x\" is not a whole number" set-period 2024 x 1 1 --cloud-dir "${cloud}")
expect(2 "unknown game \"splashrun\"" top splashrun --cloud-dir "${cloud}")
expect(2 "port \"70000\" is not between 0 and 65535" serve --port 70000)
expect(2 "--spin-us \"5000\" is not between 0 and 1000" serve --spin-us 5000)
expect(2 "--spin-us \"-1\" is not between 0 and 1000" serve --spin-us -1)
expect(2 "serve does not take \"--bogus\"" serve --bogus 1)
expect(2 "--connections-per-address \"0\" is not a count above 0" serve --connections-per-address 0)
if(EXISTS "${cloud}")
  message(FATAL_ERROR "a refused command created ${cloud}")
endif()
expect(1 "there is no cloud in" top skyhoop --cloud-dir "${cloud}")
expect(1 "there is no cloud in" users --cloud-dir "${cloud}")

# Writes land in the documents the app reads.
expect(0 "published version 1.10" --cloud-dir "${cloud}" set-version 1.10)
expect(0 "published version 1.5" set-version 1.5 --cloud-dir=${cloud})
expect(0 "the period ends 2024-2-29 at 23:00" set-period 2024 2 29 23 --cloud-dir "${cloud}")
expect(0 "no scores in lanedash" top lanedash --cloud-dir "${cloud}")
expect(0 "0 users" users --cloud-dir "${cloud}")

expect(0 "passed the full check" check --cloud-dir "${cloud}")
expect(2 "expected check with no arguments" check extra --cloud-dir "${cloud}")
expect(1 "there is no cloud in" check --cloud-dir "${WORK_DIR}/nowhere")

# A damaged cloud.db is reported by the check and left as found; the next command moves it aside.
file(WRITE "${cloud}/cloud.db" "this is not a database, it is a damaged file of text")
expect(1 "cloud.db is damaged: " check --cloud-dir "${cloud}")
expect(0 "published version 3.*cloud.db was damaged .*moved it to .*cloud.db.damaged-" set-version 3 --cloud-dir "${cloud}")
expect(0 "passed the full check" check --cloud-dir "${cloud}")

# A folder that cannot hold a cloud is reported, not crashed on.
file(WRITE "${WORK_DIR}/blocked" "x")
expect(1 "cannot open the cloud" set-version 2 --cloud-dir "${WORK_DIR}/blocked")
file(REMOVE_RECURSE "${WORK_DIR}")
