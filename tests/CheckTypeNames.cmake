# cmake -DSOURCE_DIR=<src> -P CheckTypeNames.cmake: fails when two headers define a class or struct
# of the same name. All of them live in one namespace, and two different types under one name are
# an ODR violation that no compiler reports: the linker keeps one copy of their inline members, and
# code built against the other layout reads and frees foreign memory.
file(GLOB_RECURSE headers "${SOURCE_DIR}/*.h")
set(names "")
foreach(header IN LISTS headers)
    file(STRINGS "${header}" lines REGEX "^(struct|class) [A-Za-z_][A-Za-z0-9_]*( final)?( *:[^;]*)? *{?$")
    foreach(line IN LISTS lines)
        if(line MATCHES "^(struct|class) [A-Za-z_][A-Za-z0-9_]*::")
            continue() # the definition of a nested type declared elsewhere
        endif()
        string(REGEX REPLACE "^(struct|class) ([A-Za-z_][A-Za-z0-9_]*).*" "\\2" name "${line}")
        file(RELATIVE_PATH where "${SOURCE_DIR}" "${header}")
        if(DEFINED seen_${name})
            list(APPEND found "${name}: ${seen_${name}} and ${where}")
        else()
            set(seen_${name} "${where}")
        endif()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n" text)
    message(FATAL_ERROR "types defined in two headers:\n${text}")
endif()
