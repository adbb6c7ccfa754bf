# TESSARIN_SANITIZE=ON: every target of the build (libraries, the program, the picture
# generator, tests) is compiled and linked with AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer. Nothing recovers: the first finding ends the process with an error.
# scripts/test-sanitized.sh builds this way into build-asan/ and sets the run-time options.
if(NOT TESSARIN_SANITIZE)
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "TESSARIN_SANITIZE needs gcc or clang")
endif()
set(TESSARIN_SANITIZER_FLAGS
    -fsanitize=address,undefined
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
add_compile_options(${TESSARIN_SANITIZER_FLAGS})
add_link_options(${TESSARIN_SANITIZER_FLAGS})
