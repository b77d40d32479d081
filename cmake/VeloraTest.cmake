# velora_add_test(<name> [SCREEN] SOURCES <files...> LIBS <targets...>)
# Builds one Qt Test executable into build/tests and registers it with CTest, with a pinned locale
# and the offscreen platform so no test needs a screen. A SCREEN test needs a real one: it runs on
# an X server of its own (Xvfb, 1280 by 1024, run-on-own-screen.py), so such tests may run side by side.
find_program(VELORA_PYTHON python3 REQUIRED)
function(velora_add_test name)
    cmake_parse_arguments(ARG "SCREEN" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test velora_testlib ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # A sanitizer build keeps the target for the folder's other rules but neither builds nor runs it.
    if(VELORA_SANITIZE AND NOT name IN_LIST VELORA_THREADED_TESTS)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
        return()
    endif()
    if(ARG_SCREEN)
        add_test(NAME ${name} COMMAND ${VELORA_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/run-on-own-screen.py
                                      $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=xcb;LANG=C.UTF-8;LC_ALL=C.UTF-8"
            TIMEOUT 300)
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8"
            TIMEOUT 300)
    endif()
endfunction()

# velora_add_headless_check(<name> PROGRAMS <targets...> [ALLOW_GUI])
# A test that each program, as built, loads neither Qt Widgets nor (unless ALLOW_GUI) Qt Gui, counting
# the libraries its libraries load: what needs no screen must run where there is none.
function(velora_add_headless_check name)
    cmake_parse_arguments(ARG "ALLOW_GUI" "" "PROGRAMS" ${ARGN})
    # What a program links is the ordinary build's concern.
    if(VELORA_SANITIZE)
        return()
    endif()
    set(files "")
    foreach(program IN LISTS ARG_PROGRAMS)
        list(APPEND files "$<TARGET_FILE:${program}>")
    endforeach()
    set(forbidden Qt6Widgets)
    if(NOT ARG_ALLOW_GUI)
        list(APPEND forbidden Qt6Gui)
    endif()
    string(REPLACE ";" "|" files "${files}")
    string(REPLACE ";" "|" forbidden "${forbidden}")
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} "-DPROGRAMS=${files}" "-DFORBIDDEN=${forbidden}"
                                  -P ${PROJECT_SOURCE_DIR}/cmake/CheckLoadedLibraries.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 60)
endfunction()
