# cmake -DPROGRAMS=<file>|<file>... -DFORBIDDEN=<library>|<library>... -P CheckLoadedLibraries.cmake
# Fails when a program loads one of the forbidden shared libraries (Qt6Gui stands for libQt6Gui.so.*),
# as ldd reports them: the program's own and those its libraries load in turn.
string(REPLACE "|" ";" programs "${PROGRAMS}")
string(REPLACE "|" ";" forbidden "${FORBIDDEN}")
if(NOT programs OR NOT forbidden)
    message(FATAL_ERROR "Name the programs and the forbidden libraries.")
endif()
foreach(program IN LISTS programs)
    execute_process(COMMAND ldd ${program} OUTPUT_VARIABLE loaded ERROR_VARIABLE problem RESULT_VARIABLE failed)
    if(failed OR NOT loaded MATCHES "libQt6Core\\.so")
        message(FATAL_ERROR "ldd cannot tell what ${program} loads: ${problem}")
    endif()
    foreach(library IN LISTS forbidden)
        if(loaded MATCHES "lib${library}\\.so")
            message(SEND_ERROR "${program} loads lib${library}")
        endif()
    endforeach()
endforeach()
