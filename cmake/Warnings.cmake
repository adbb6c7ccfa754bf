# tessarin_warnings(<target>): the project's warning set, PRIVATE to the target.
function(tessarin_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
    if(TESSARIN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
