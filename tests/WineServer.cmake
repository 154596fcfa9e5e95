# Starts (MODE=start) or stops (MODE=stop) the Wine server and the system's own background
# programs that every test program would otherwise start and wait out (a few seconds each).
# They are started with no standard streams of the test run, which would wait for them to close.
# Takes WINE, WINESERVER, WINEPREFIX.
set(ENV{WINEPREFIX} "${WINEPREFIX}")
set(ENV{WINEDEBUG} "-all")
if(MODE STREQUAL "start")
  # Stays up to five minutes after the last test program, should the stop never come. One
  # that is up already refuses to start again, and serves.
  execute_process(COMMAND "${WINESERVER}" -p300 INPUT_FILE /dev/null OUTPUT_FILE /dev/null
                  ERROR_FILE /dev/null)
  execute_process(COMMAND "${WINE}" cmd.exe /c exit INPUT_FILE /dev/null OUTPUT_FILE /dev/null
                  ERROR_FILE /dev/null RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Wine did not start: ${failed}")
  endif()
else()
  execute_process(COMMAND "${WINESERVER}" -k)
endif()
