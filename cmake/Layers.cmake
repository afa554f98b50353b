# The sources of a folder for this platform: a NAME.posix.cpp and its twin NAME.windows.cpp
# hold one job for each system, and only the one for the system built for is compiled.
function(platform_sources out dir)
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(WIN32)
        list(FILTER sources EXCLUDE REGEX "\\.posix\\.cpp$")
    else()
        list(FILTER sources EXCLUDE REGEX "\\.windows\\.cpp$")
    endif()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Each layer folder is one static library made of the sources it holds, so adding a
# file to a layer needs no edit here.
function(add_layer_library name dir)
    platform_sources(sources ${dir})
    if(sources)
        add_library(${name} STATIC ${sources})
    else()
        add_library(${name} INTERFACE)
    endif()
    get_target_property(kind ${name} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARGN})
    else()
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
endfunction()

# Where the test fixture `pg` runs the private PostgreSQL server (tests/support/pgserver).
set(PGSERVER_DIR ${CMAKE_BINARY_DIR}/pg)

# A test folder becomes one GoogleTest executable made of the *.cpp files it holds.
#   add_layer_test(NAME name DIR dir LINK libs... [GUI] [FIXTURES fixture...])
# GUI tests bring their own main (one QApplication per binary) and run offscreen.
function(add_layer_test)
    cmake_parse_arguments(T "GUI" "NAME;DIR" "LINK;FIXTURES;ENVIRONMENT" ${ARGN})
    platform_sources(sources ${T_DIR})
    if(NOT sources)
        return()
    endif()
    add_executable(${T_NAME} ${sources})
    target_link_libraries(${T_NAME} PRIVATE ${T_LINK} GTest::gtest GTest::gmock test_support)
    if(NOT T_GUI)
        target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
    endif()
    set(env "${T_ENVIRONMENT}")
    if(T_GUI)
        list(APPEND env QT_QPA_PLATFORM=offscreen)
    endif()
    set(props TIMEOUT 300)
    if(env)
        list(APPEND props ENVIRONMENT "${env}")
    endif()
    if(T_FIXTURES)
        list(APPEND props FIXTURES_REQUIRED "${T_FIXTURES}")
    endif()
    # unixODBC reads ODBCSYSINI once, when the first ODBC environment is made (a static
    # connection object makes one before main), so the private server's odbcinst.ini is
    # named before the test starts. A property of its own: a second ENVIRONMENT entry
    # would not survive test discovery.
    if("pg" IN_LIST T_FIXTURES)
        list(APPEND props ENVIRONMENT_MODIFICATION ODBCSYSINI=set:${PGSERVER_DIR})
    endif()
    gtest_discover_tests(${T_NAME}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        TEST_PREFIX "${T_NAME}."
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${props})
endfunction()

# A large layer as folders by concept, lowest first: each folder is a library of its own
# that links the folders before it. A folder may include only from itself and the folders
# before it, and every source of the layer lies in one of the folders named, so a moved
# file can neither reach upward nor silently drop out of the build. `name` itself links
# them all.
#   add_concept_layer(name dir FOLDERS folder... [LINK libs...])
function(add_concept_layer name dir)
    cmake_parse_arguments(L "" "" "FOLDERS;LINK" ${ARGN})
    file(RELATIVE_PATH prefix ${CMAKE_SOURCE_DIR} ${dir})
    if(DEFINED REPO_ROOT)
        file(RELATIVE_PATH prefix ${REPO_ROOT} ${dir})
    endif()
    file(GLOB_RECURSE all CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h ${dir}/*.cpp)
    foreach(file IN LISTS all)
        string(REGEX MATCH "^[^/]+/" top "${file}")
        string(REGEX REPLACE "/$" "" top "${top}")
        if(NOT top OR NOT top IN_LIST L_FOLDERS)
            message(FATAL_ERROR "${prefix}/${file} lies in no folder of the layer ${name}")
        endif()
    endforeach()
    set(below ${L_LINK})
    set(higher ${L_FOLDERS})
    set(members)
    foreach(folder IN LISTS L_FOLDERS)
        list(REMOVE_ITEM higher ${folder})
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/${folder}/*.h ${dir}/${folder}/*.cpp)
        foreach(source IN LISTS sources)
            file(STRINGS ${source} includes REGEX "^#include \"${prefix}/")
            foreach(line IN LISTS includes)
                string(REGEX REPLACE "^#include \"${prefix}/([^/]+)/.*$" "\\1" to "${line}")
                if(to IN_LIST higher)
                    file(RELATIVE_PATH shown ${dir} ${source})
                    message(FATAL_ERROR
                        "${prefix}/${shown} includes from ${to}/, a folder above ${folder}/")
                endif()
            endforeach()
        endforeach()
        add_layer_library(${name}_${folder} ${dir}/${folder} ${below})
        list(APPEND below ${name}_${folder})
        list(APPEND members ${name}_${folder})
    endforeach()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${members})
endfunction()
