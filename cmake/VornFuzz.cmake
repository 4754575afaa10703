# The fuzz build: clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
# Everything compiled here (the core library, JUCE's module code inside it, the fuzz targets)
# carries the fuzzer's coverage hooks; only the fuzz executables link libFuzzer's own main.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORN_FUZZ needs clang: configure a fresh folder with CC=clang CXX=clang++")
endif()

# Light optimisation keeps the sanitized JUCE build quick to compile; line tables are enough
# for readable stack traces.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")

set(VORN_FUZZ_SANITIZERS address,undefined)
add_compile_options(-fsanitize=fuzzer-no-link,${VORN_FUZZ_SANITIZERS} -fno-omit-frame-pointer)
set(VORN_FUZZ_LINK_OPTIONS -fsanitize=fuzzer,${VORN_FUZZ_SANITIZERS})
