# Compiles the help file in WORK with the help compiler CHMCMD (cmake -DCHMCMD=... -DWORK=... -P). The
# compiler prints a banner and notes on every run; they are shown only when it fails.
execute_process(COMMAND "${CHMCMD}" --verbosity 0 Ravelle.hhp
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK}/Ravelle.chm")
    message(FATAL_ERROR "chmcmd could not compile the help file Ravelle.chm:\n${output}")
endif()
