# Every folder under src/ is one library; the sources in a folder's ui/
# subfolder (dialogs and widgets) go into the one GUI library instead, so the
# logic libraries link at most QtCore.
function(nv_logic_library name dir)
    cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    file(GLOB hdrs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    if(srcs)
        add_library(${name} STATIC ${srcs} ${hdrs})
        target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} PUBLIC ${ARG_LINK})
    else()
        # Nothing built here yet: the folder's headers only.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} INTERFACE ${ARG_LINK})
    endif()
endfunction()

# One test executable per test folder; the tests are discovered so that CTest
# reports them one by one. GUI tests run on the offscreen platform.
function(nv_test_suite name)
    cmake_parse_arguments(ARG "GUI" "" "LINK;DIRS" ${ARGN})
    set(srcs)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB more CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND srcs ${more})
    endforeach()
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    # The staged install folder must exist before the tests read it.
    add_dependencies(${name} nv_stage_data)
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE nv_test_support_gui ${ARG_LINK} GTest::gtest GTest::gmock)
    else()
        target_link_libraries(${name} PRIVATE nv_test_support ${ARG_LINK} GTest::gtest GTest::gmock)
    endif()
    # Each test carries its suite's name as a label, so that a run can pick
    # whole suites (ctest -L).
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 120
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   TIMEOUT 300
                   LABELS ${name})
endfunction()
