# How much debug information the Debug and RelWithDebInfo builds write: "full"
# (-g, what a debugging session wants) or "lines" (-g1: function names and the
# file and line of every address, all a sanitizer's or a crash's stack needs;
# the builds that only run checks compile faster with it).
set(VORNIX_DEBUG_INFO full CACHE STRING "Debug information: full or lines")
set_property(CACHE VORNIX_DEBUG_INFO PROPERTY STRINGS full lines)
if(VORNIX_DEBUG_INFO STREQUAL "lines")
  # Comes after the build type's -g on the command line, so it wins.
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
elseif(NOT VORNIX_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "VORNIX_DEBUG_INFO is full or lines, not ${VORNIX_DEBUG_INFO}")
endif()
