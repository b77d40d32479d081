# Runs in CPack's staging folder before the package is made: strips the programs as Debian's
# dh_strip does, symbols and the .comment and .note sections included.
foreach(program IN LISTS CPACK_VELORA_PROGRAMS)
    file(GLOB_RECURSE staged "${CPACK_TEMPORARY_DIRECTORY}/${CPACK_VELORA_PROGRAM_DIR}/${program}")
    if(NOT staged)
        message(FATAL_ERROR "${program} is not staged under ${CPACK_TEMPORARY_DIRECTORY}")
    endif()
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${staged}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
