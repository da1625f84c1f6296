# The outside headers that cost most of a file's compile time (Qt's widget
# module, GoogleTest, nlohmann json, CLI11) are compiled once per target that
# includes them in most of its files, instead of once in every file.
option(VORNIX_PCH "Precompile the heaviest outside headers" ON)
set(VORNIX_PCH_STD <algorithm> <atomic> <chrono> <functional> <memory> <mutex> <optional> <string> <thread> <vector>)
function(vornix_precompile_headers target)
  if(VORNIX_PCH)
    target_precompile_headers(${target} PRIVATE ${VORNIX_PCH_STD} ${ARGN})
  endif()
endfunction()
# The test binaries share the one of the test support library. Read from it,
# GoogleTest's assertion macros are no longer a system header's, and GCC
# warns of their inner if/else in an `if (...) EXPECT_...; else` form.
function(vornix_reuse_precompiled_headers target from)
  if(VORNIX_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
    target_compile_options(${target} PRIVATE -Wno-dangling-else)
  endif()
endfunction()
