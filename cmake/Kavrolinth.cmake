# Helpers shared by the subsystem, test and benchmark folders.

# kav_add_subsystem(<name> [DEPENDS <targets>...] [EXCLUDE <subfolders>...])
# One static library per subsystem folder, made of every source below the folder.
# EXCLUDE leaves out subfolders that build a library target of their own (list
# it in DEPENDS to use it).
# Files ending in _win.cpp build only on Windows, _unix.cpp only elsewhere.
# Every folder below that holds a header is a public include folder, so the
# layers above include by bare file name and a lower layer cannot see an upper one.
function(kav_add_subsystem name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/*.c"
        "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
        "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${excluded}/")
    endforeach()
    if(WIN32)
        list(FILTER sources EXCLUDE REGEX "_unix\\.cpp$")
    else()
        list(FILTER sources EXCLUDE REGEX "_win\\.cpp$")
    endif()
    set(include_dirs "${CMAKE_CURRENT_SOURCE_DIR}")
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.h$")
            get_filename_component(dir "${source}" DIRECTORY)
            list(APPEND include_dirs "${dir}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES include_dirs)

    set(has_code FALSE)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.(cpp|c)$")
            set(has_code TRUE)
        endif()
    endforeach()

    if(has_code)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${include_dirs})
        target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
        # AUTOMOC does not rerun for a header the glob found after the first
        # build (its class then links without a vtable): when the list of
        # sources changes, drop the moc step's time stamp so it runs again.
        set(source_list "${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt")
        set(old_sources "")
        if(EXISTS "${source_list}")
            file(READ "${source_list}" old_sources)
        endif()
        if(NOT old_sources STREQUAL "${sources}")
            file(WRITE "${source_list}" "${sources}")
            file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp")
        endif()
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${include_dirs})
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    endif()
endfunction()

set(KAV_TEST_RUNNER "${CMAKE_SOURCE_DIR}/tests/support/run-test.sh")
# The shared test data sits in a "shared/data" folder beside the checkout, or
# beside a folder further up (a git worktree lives one or more levels deeper).
set(_kav_search "${CMAKE_SOURCE_DIR}")
set(_kav_data "${CMAKE_SOURCE_DIR}/../shared/data")
foreach(_kav_level RANGE 3)
    get_filename_component(_kav_search "${_kav_search}" DIRECTORY)
    if(EXISTS "${_kav_search}/shared/data")
        set(_kav_data "${_kav_search}/shared/data")
        break()
    endif()
endforeach()
set(KAV_SHARED_DATA_DIR "${_kav_data}" CACHE PATH "Folder of the shared test data")

# kav_add_qtest(<name> SOURCES <files>... [LIBS <targets>...] [ENV <VAR=value>...])
# A Qt Test executable run by CTest on the offscreen platform with a fresh
# temporary HOME and XDG folders (see tests/support/run-test.sh).
function(kav_add_qtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test Qt6::Gui kavtestsupport ${ARG_LIBS})
    add_test(NAME ${name} COMMAND "${KAV_TEST_RUNNER}" $<TARGET_FILE:${name}>)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FORCE_ASSERTS=1;${ARG_ENV}")
endfunction()

# kav_add_qtests_in_folder(LIBS <targets>...)
# Every tst_<Name>.cpp in the calling folder becomes the test tst_<Name>.
function(kav_add_qtests_in_folder)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    foreach(test IN LISTS tests)
        get_filename_component(name "${test}" NAME_WE)
        kav_add_qtest(${name} SOURCES "${test}" LIBS ${ARG_LIBS})
    endforeach()
endfunction()
