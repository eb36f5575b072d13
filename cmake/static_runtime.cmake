# The released flowe carries its C++ runtime inside: without libstdc++, libgcc_s and libm
# to map at every start, it reaches its first screen as fast as exec allows and stays
# small in memory. Only the C library is loaded, so the locale works as everywhere else.
# The sanitizer and fuzz builds keep the ordinary linking their runtimes expect. The
# program the end-to-end tests run, flowe with the test hooks, is linked the same way.
option(FLOWE_STATIC_RUNTIME "Link the C++ runtime into flowe (not with sanitizers or fuzzing)" ON)

if(FLOWE_STATIC_RUNTIME AND NOT FLOWE_SANITIZE AND NOT FLOWE_FUZZ)
  # A start maps the program's pages 64 kB at a time around each one it touches, so code
  # spread over the whole program costs all of it. cmake/first_screen.ld gathers what the
  # first screen runs and reads into a few of those; the link map beside flowe is what
  # scripts/first_screen_layout.py reads to write that list anew.
  set(FLOWE_LAYOUT ${PROJECT_SOURCE_DIR}/cmake/first_screen.ld)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:-T,${FLOWE_LAYOUT}" FLOWE_LINKER_TAKES_LAYOUT)

  foreach(program flowe flowe-hooked)
    if(NOT TARGET ${program})
      continue()
    endif()
    target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc
                        LINKER:--as-needed LINKER:--gc-sections)
    # The runtime's number conversions need only fegetround and fesetround from libm: taken
    # from its archive up front, they leave nothing for libm.so to give, so it is not loaded.
    target_link_options(${program} PRIVATE LINKER:--undefined=fegetround,--undefined=fesetround
                        LINKER:--push-state,-Bstatic,-lm,--pop-state)
    if(FLOWE_LINKER_TAKES_LAYOUT)
      target_link_options(${program} PRIVATE LINKER:-T,${FLOWE_LAYOUT}
                          LINKER:-Map=${PROJECT_BINARY_DIR}/${program}.map)
      set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${FLOWE_LAYOUT})
    endif()
  endforeach()
endif()
