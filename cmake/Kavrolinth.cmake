# Helpers shared by the subsystem, test and benchmark folders.

# Headers most library sources include, precompiled once per library (KAV_PCH).
# Only headers that stand alone and change nothing by coming first belong here.
set(KAV_LIBRARY_PCH_HEADERS
    <QObject> <QString> <QStringList> <QList> <QMap> <QHash> <QVariant> <QByteArray>
    <QFile> <QFileInfo> <QDir> <QDateTime> <QDebug> <QCoreApplication> <QJsonObject>
    <algorithm> <cmath> <limits> <memory> <vector>)
# The same for the tests of one folder: <QtTest> alone is most of their text.
set(KAV_TEST_PCH_HEADERS <QtTest> <cmath> <limits> <memory> <vector>)

# kav_precompile(<target> <headers>...)
# C++ sources of <target> start from the given headers precompiled; C sources
# are left alone.
function(kav_precompile target)
    if(NOT KAV_PCH)
        return()
    endif()
    set(headers "")
    foreach(header IN LISTS ARGN)
        list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # clang stamps the headers' times into a precompiled header and refuses
        # it when they differ. A header restored by ccache into a fresh clone
        # keeps the old times while the clone's headers are new, so without
        # this every source that misses the cache fails to compile.
        target_compile_options(${target} PRIVATE
            "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
    endif()
endfunction()

# moc reads every header a source includes, for the macros it may need: for a
# test that is all of Qt Test, Gui and Widgets again, taking longer than the
# test's own compile. Handed the macros of the Qt modules the target reaches
# (include guards with them) before the source, it skips those headers and
# writes the same output. The macros come from the target's own definitions
# and include folders; only modules it links are on its include path.
set(_kav_qt_modules_header "${CMAKE_BINARY_DIR}/kav_qt_modules.h")
set(_kav_qt_modules_text "// Every Qt module a target can reach, for its moc macros.\n")
foreach(module Core Gui Widgets Network Xml Svg SvgWidgets PrintSupport DBus Bluetooth
               Core5Compat Test)
    string(APPEND _kav_qt_modules_text
        "#if __has_include(<Qt${module}>)\n#include <Qt${module}>\n#endif\n")
endforeach()
file(CONFIGURE OUTPUT "${_kav_qt_modules_header}" CONTENT "${_kav_qt_modules_text}")

# _kav_moc_macros(<macros-target> <source-of-flags> <targets>...)
function(_kav_moc_macros macros_target flags_target)
    set(macros "${CMAKE_CURRENT_BINARY_DIR}/${macros_target}.h")
    add_custom_command(OUTPUT "${macros}"
        COMMAND "${CMAKE_CXX_COMPILER}" ${CMAKE_CXX20_STANDARD_COMPILE_OPTION} -dM -E
            "-D$<JOIN:$<TARGET_PROPERTY:${flags_target},COMPILE_DEFINITIONS>,;-D>"
            "-I$<JOIN:$<TARGET_PROPERTY:${flags_target},INCLUDE_DIRECTORIES>,;-I>"
            -x c++ "${_kav_qt_modules_header}" -o "${macros}"
        DEPENDS "${_kav_qt_modules_header}"
        COMMENT "Collecting the Qt macros for moc (${macros_target})"
        COMMAND_EXPAND_LISTS VERBATIM)
    add_custom_target(${macros_target} DEPENDS "${macros}")
    foreach(target IN LISTS ARGN)
        set_property(TARGET ${target} APPEND PROPERTY AUTOMOC_MOC_OPTIONS --include "${macros}")
        set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${macros_target})
    endforeach()
endfunction()

# Batches of a library's unity build: the sources of one folder, in name order,
# at most eight to a batch, so a change recompiles few neighbours and a batch
# never mixes folders. Sources of one folder therefore must not define the same
# name in an anonymous namespace; a source that cannot share a batch (or
# cannot follow the Qt headers, see SKIP_PRECOMPILE_HEADERS) is marked
# SKIP_UNITY_BUILD_INCLUSION in its subsystem's CMakeLists.txt.
# (A batch parses its headers once already; a precompiled header would only
# add its own build, so the unity build has none.)
function(_kav_unity_batches target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    set(previous_dir "")
    set(count 0)
    set(batch 0)
    set(cxx_sources ${ARGN})
    list(FILTER cxx_sources INCLUDE REGEX "\\.cpp$")
    list(SORT cxx_sources)
    foreach(source IN LISTS cxx_sources)
        get_filename_component(dir "${source}" DIRECTORY)
        if(NOT dir STREQUAL previous_dir OR count EQUAL 8)
            math(EXPR batch "${batch} + 1")
            set(count 0)
            set(previous_dir "${dir}")
        endif()
        math(EXPR count "${count} + 1")
        set_source_files_properties("${source}" PROPERTIES UNITY_GROUP "batch${batch}")
    endforeach()
endfunction()

# kav_add_subsystem(<name> [DEPENDS <targets>...] [EXCLUDE <subfolders>...])
# One static library per subsystem folder, made of every source below the folder.
# EXCLUDE leaves out subfolders that build a library target of their own (list
# it in DEPENDS to use it), or single files (a program's main source).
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
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${excluded}(/|$)")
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
        if(KAV_UNITY)
            _kav_unity_batches(${name} ${sources})
        else()
            kav_precompile(${name} ${KAV_LIBRARY_PCH_HEADERS})
        endif()
        _kav_moc_macros(${name}_qt_macros ${name} ${name})
        if(KAV_FUZZ)
            # Coverage hooks for the fuzz targets that link this library; the
            # tests link it too and leave the hooks to the sanitizer runtime's
            # empty defaults.
            target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
        endif()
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
# A clone made elsewhere (a temporary folder) finds the data beside the local
# repository it was cloned from.
if(NOT EXISTS "${_kav_data}")
    execute_process(COMMAND git -C "${CMAKE_SOURCE_DIR}" config --get remote.origin.url
                    OUTPUT_VARIABLE _kav_origin OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(_kav_origin AND IS_DIRECTORY "${_kav_origin}")
        set(_kav_search "${_kav_origin}")
        foreach(_kav_level RANGE 3)
            get_filename_component(_kav_search "${_kav_search}" DIRECTORY)
            if(EXISTS "${_kav_search}/shared/data")
                set(_kav_data "${_kav_search}/shared/data")
                break()
            endif()
        endforeach()
    endif()
endif()
set(KAV_SHARED_DATA_DIR "${_kav_data}" CACHE PATH "Folder of the shared test data")

# kav_add_qtest(<name> SOURCES <test source> <more>... [LIBS <targets>...]
#               [ENV <VAR=value>...] [TIMEOUT <seconds>] [SEPARATE])
# A Qt Test run by CTest on the offscreen platform with a fresh temporary HOME
# and XDG folders (see tests/support/run-test.sh). The first source holds the
# test's QTEST_MAIN; the tests of a folder are one program, tests_<folder>,
# which runs the test named after that source in a process of its own (see
# tests/support/TestRegistry.h). A test source given again (another ENV, say)
# runs in the program it is already in. SEPARATE gives the test a program of
# its own, named <name>, for resources or an output folder the folder's other
# tests must not see. kav_test_program() names the program of a test.
function(kav_add_qtest name)
    cmake_parse_arguments(ARG "SEPARATE" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    list(GET ARG_SOURCES 0 test_source)
    get_filename_component(test_source "${test_source}" ABSOLUTE)
    get_filename_component(key "${test_source}" NAME_WE)
    string(MAKE_C_IDENTIFIER "KAV_TEST_SOURCE_${test_source}" source_property)
    get_property(program GLOBAL PROPERTY ${source_property})
    if(NOT program)
        if(ARG_SEPARATE)
            set(program ${name})
        else()
            file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
            string(MAKE_C_IDENTIFIER "tests_${folder}" program)
        endif()
        if(NOT TARGET ${program})
            add_executable(${program})
            target_link_libraries(${program} PRIVATE Qt6::Test Qt6::Gui kavtestsupport kavtestmain)
            # Turns each source's QTEST_MAIN into an entry of the program's tests.
            target_compile_options(${program} PRIVATE
                "$<$<COMPILE_LANGUAGE:CXX>:-include${CMAKE_SOURCE_DIR}/tests/support/TestRegistry.h>")
            _kav_test_folder_share(${program} ${ARG_LIBS})
            # Batches are made once the folder has given the program all its sources.
            cmake_language(EVAL CODE "cmake_language(DEFER CALL _kav_test_batches [[${program}]])")
        endif()
        target_sources(${program} PRIVATE ${ARG_SOURCES})
        target_link_libraries(${program} PRIVATE ${ARG_LIBS})
        set_property(GLOBAL PROPERTY ${source_property} ${program})
    endif()
    set_property(GLOBAL PROPERTY KAV_TEST_PROGRAM_${name} ${program})
    add_test(NAME ${name} COMMAND "${KAV_TEST_RUNNER}" $<TARGET_FILE:${program}> ${key})
    # The limit catches a hang, never a slow machine. The sanitizers make the
    # heaviest tests some twenty times slower, and with four tests on two busy
    # cores one that takes 500 s passed 600 s, so their limit is three times
    # as long.
    if(NOT ARG_TIMEOUT)
        if(KAV_SANITIZE)
            set(ARG_TIMEOUT 1800)
        else()
            set(ARG_TIMEOUT 600)
        endif()
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FORCE_ASSERTS=1;${ARG_ENV}")
endfunction()

# kav_test_program(<test> <variable>)
# Sets <variable> to the program target that runs <test>, for the definitions,
# sources and dependencies one test needs (the folder's other tests get them too).
function(kav_test_program test variable)
    get_property(program GLOBAL PROPERTY KAV_TEST_PROGRAM_${test})
    if(NOT program)
        message(FATAL_ERROR "No test named ${test}")
    endif()
    set(${variable} ${program} PARENT_SCOPE)
endfunction()

# What the tests of one folder share: one precompiled header (a test is one
# source file, too small to repay a header of its own) and one set of Qt
# macros for moc. The header is made by an object library of the folder, so it
# sees the same folder-dependent definitions as the tests (Qt Test's source and
# build folders); clang refuses a header built with other values. It links the
# libraries of the folder's first test.
function(_kav_test_folder_share target)
    file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(MAKE_C_IDENTIFIER "kav_${folder}" shared)
    if(NOT TARGET ${shared})
        set(stub "${CMAKE_CURRENT_BINARY_DIR}/${shared}.cpp")
        if(NOT EXISTS "${stub}")
            file(WRITE "${stub}" "// Holds what this folder's tests share.\n")
        endif()
        add_library(${shared} OBJECT "${stub}")
        target_link_libraries(${shared} PRIVATE Qt6::Test Qt6::Gui kavtestsupport ${ARGN})
        set_target_properties(${shared} PROPERTIES AUTOMOC OFF)
        kav_precompile(${shared} ${KAV_TEST_PCH_HEADERS})
        _kav_moc_macros(${shared}_qt_macros ${shared})
    endif()
    if(KAV_PCH)
        target_precompile_headers(${target} REUSE_FROM ${shared})
    endif()
    set_property(TARGET ${target} APPEND PROPERTY
        AUTOMOC_MOC_OPTIONS --include "${CMAKE_CURRENT_BINARY_DIR}/${shared}_qt_macros.h")
    set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${shared}_qt_macros)
endfunction()

# The sources of a test program compile in batches of up to eight (a unity
# build): a batch parses its headers and makes the code the tests instantiate
# alike (Qt Test's comparisons, Qt's containers) once, which roughly halves a
# test source's share. Sources that define the same name at file scope (in an
# anonymous namespace, say: helpers, constants, Q_DECLARE_METATYPE) go to
# different batches, found from the lines that begin in the first column; a
# helper defined deeper is not seen, so test sources keep their file-scope
# definitions unindented.
function(_kav_test_batches program)
    get_target_property(listed ${program} SOURCES)
    list(FILTER listed INCLUDE REGEX "\\.cpp$")
    # Generated sources (compiled resources) do not exist yet; they compile alone.
    set(sources "")
    foreach(source IN LISTS listed)
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        get_source_file_property(generated "${path}" GENERATED)
        string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_build)
        if(NOT generated AND NOT in_build EQUAL 0)
            list(APPEND sources "${path}")
        endif()
    endforeach()
    list(SORT sources)
    set_target_properties(${program} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # As many batches as eight sources need to start with, filled evenly.
    list(LENGTH sources count)
    math(EXPR batches "(${count} + 7) / 8")
    foreach(batch RANGE 1 ${batches})
        set(batch_${batch}_count 0)
        set(batch_${batch}_names "")
        set(batch_${batch}_aliases "")
    endforeach()
    foreach(path IN LISTS sources)
        file(STRINGS "${path}" lines REGEX "^[A-Za-z_]")
        set(names "")
        set(aliases "")
        foreach(line IN LISTS lines)
            if(line MATCHES "^(using|namespace) +([A-Za-z_][A-Za-z0-9_]*) *= *(.*)$")
                # The same alias twice is allowed, two different ones clash.
                string(REPLACE " " "" target "${CMAKE_MATCH_3}")
                list(APPEND aliases "${CMAKE_MATCH_2}=${target}")
            elseif(line MATCHES "^[A-Z_][A-Z0-9_]*\\(")
                # A macro clashes when written alike (Q_DECLARE_METATYPE twice).
                string(REPLACE " " "" line "${line}")
                list(APPEND names "${line}")
            elseif(line MATCHES "^(struct|class|union|enum class|enum) +([A-Za-z_][A-Za-z0-9_]*)")
                list(APPEND names "${CMAKE_MATCH_2}")
            elseif(line MATCHES "^[^(=]*[^:A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*) *(=|\\{|\\[|;|\\()")
                list(APPEND names "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        set(chosen "")
        foreach(batch RANGE 1 ${batches})
            if(batch_${batch}_count EQUAL 8 OR (chosen AND NOT batch_${batch}_count LESS batch_${chosen}_count))
                continue()
            endif()
            set(clash FALSE)
            set(taken ${batch_${batch}_names})
            foreach(alias IN LISTS batch_${batch}_aliases)
                string(REGEX REPLACE "=.*" "" name "${alias}")
                list(APPEND taken "${name}")
            endforeach()
            foreach(name IN LISTS names)
                if(name IN_LIST taken)
                    set(clash TRUE)
                endif()
            endforeach()
            foreach(alias IN LISTS aliases)
                string(REGEX REPLACE "=.*" "" name "${alias}")
                if(name IN_LIST taken AND NOT alias IN_LIST batch_${batch}_aliases)
                    set(clash TRUE)
                endif()
            endforeach()
            if(NOT clash)
                set(chosen ${batch})
            endif()
        endforeach()
        if(NOT chosen)
            math(EXPR batches "${batches} + 1")
            set(chosen ${batches})
            set(batch_${chosen}_count 0)
            set(batch_${chosen}_names "")
            set(batch_${chosen}_aliases "")
        endif()
        math(EXPR batch_${chosen}_count "${batch_${chosen}_count} + 1")
        list(APPEND batch_${chosen}_names ${names})
        list(APPEND batch_${chosen}_aliases ${aliases})
        set_source_files_properties("${path}" PROPERTIES UNITY_GROUP "batch${chosen}")
    endforeach()
endfunction()

# kav_add_qtests_in_folder(LIBS <targets>... [SEPARATE <tests>...])
# Every tst_<Name>.cpp in the calling folder becomes the test tst_<Name> of the
# folder's program; the tests listed after SEPARATE get programs of their own.
function(kav_add_qtests_in_folder)
    cmake_parse_arguments(ARG "" "" "LIBS;SEPARATE" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    foreach(test IN LISTS tests)
        get_filename_component(name "${test}" NAME_WE)
        set(separate "")
        if(name IN_LIST ARG_SEPARATE)
            set(separate SEPARATE)
        endif()
        kav_add_qtest(${name} SOURCES "${test}" LIBS ${ARG_LIBS} ${separate})
    endforeach()
endfunction()
