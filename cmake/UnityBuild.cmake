# Unity builds (ORDEXA_UNITY; the make targets turn it on): each library and suite compiles its sources
# in groups, one translation unit per group, so that the headers they share are parsed and their inline
# code compiled once per group instead of once per source. The groups are ours, not CMake's UNITY_BUILD:
# cmake/unity_groups.py keeps apart any two sources of which one declares at file scope a name the other
# uses (a silent overload otherwise), checks each group again whenever one of its sources changes, and
# writes units that include their sources by relative paths, the same text in every checkout.
# Off for plain cmake: a developer's edit recompiles one source, not its whole group.
option(ORDEXA_UNITY "Compile each library and suite in groups of sources (one translation unit each)" OFF)
set(ORDEXA_UNITY_SIZE 8 CACHE STRING "The most sources in one unity group")
# The script runs at every configure (once per target) and at every build (once per group): it takes the
# system's interpreter, /usr/bin/python3, unless Python3_EXECUTABLE names another, and starts it without
# the site packages (-S), since it needs only the standard library. A version manager's shim first in
# the PATH (pyenv's is a shell script) cost 0.07 s of processor time and 0.2 s of wall time a start, and
# a configure took twice the processor time.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3)
endif()
if(ORDEXA_UNITY)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()
set(ORDEXA_UNITY_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/unity_groups.py")
if(ORDEXA_UNITY)
    # New rules in the script regroup every target.
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ORDEXA_UNITY_SCRIPT}")
endif()

# ordexa_unity_sources(out target source...): what the target compiles. Without ORDEXA_UNITY the sources
# themselves; with it, each group of two or more .cpp sources as one unit (made at build time, after the
# check) and every other source as itself. A source with compile settings of its own is compiled alone,
# since a unit would lose them; set them before calling this.
function(ordexa_unity_sources out target)
    if(NOT ORDEXA_UNITY)
        set(${out} ${ARGN} PARENT_SCOPE)
        return()
    endif()
    set(result "")
    set(candidates "")
    foreach(source IN LISTS ARGN)
        set(own "")
        foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
            get_source_file_property(value "${source}" ${property})
            if(value)
                set(own "${value}")
            endif()
        endforeach()
        if(source MATCHES "\\.cpp$" AND NOT own)
            list(APPEND candidates "${source}")
        else()
            list(APPEND result "${source}")
        endif()
    endforeach()
    set(dir "${CMAKE_BINARY_DIR}/unity/${target}")
    file(MAKE_DIRECTORY "${dir}")
    execute_process(COMMAND "${Python3_EXECUTABLE}" -S "${ORDEXA_UNITY_SCRIPT}" group ${ORDEXA_UNITY_SIZE}
                            "${dir}/groups.txt" ${candidates}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "unity build: grouping the sources of ${target} failed")
    endif()
    file(STRINGS "${dir}/groups.txt" groups)
    set(n 0)
    foreach(group IN LISTS groups)
        string(REPLACE "\t" ";" members "${group}")
        list(LENGTH members count)
        if(count EQUAL 1)
            list(APPEND result ${members})
            continue()
        endif()
        math(EXPR n "${n} + 1")
        set(unit "${dir}/unity_${n}.cpp")
        add_custom_command(OUTPUT "${unit}"
                           COMMAND "${Python3_EXECUTABLE}" -S "${ORDEXA_UNITY_SCRIPT}" unit "${unit}" ${members}
                           DEPENDS ${members} "${ORDEXA_UNITY_SCRIPT}"
                           COMMENT "Checking unity group ${n} of ${target}" VERBATIM)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # gcc takes an included source for a header and warns of every class there that holds a
            # type of an anonymous namespace; in a source of its own that is what such a type is for.
            set_source_files_properties("${unit}" PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
        endif()
        list(APPEND result "${unit}")
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()
