# The released flowe carries its C++ runtime inside: without libstdc++, libgcc_s and libm
# to map at every start, it reaches its first screen as fast as exec allows and stays
# small in memory. Only the C library is loaded, so the locale works as everywhere else.
# The sanitizer and fuzz builds keep the ordinary linking their runtimes expect.
option(FLOWE_STATIC_RUNTIME "Link the C++ runtime into flowe (not with sanitizers or fuzzing)" ON)

if(FLOWE_STATIC_RUNTIME AND NOT FLOWE_SANITIZE AND NOT FLOWE_FUZZ)
  target_link_options(flowe PRIVATE -static-libstdc++ -static-libgcc
                      LINKER:--as-needed LINKER:--gc-sections)
  # The runtime's number conversions need only fegetround and fesetround from libm: taken
  # from its archive up front, they leave nothing for libm.so to give, so it is not loaded.
  target_link_options(flowe PRIVATE LINKER:--undefined=fegetround,--undefined=fesetround
                      LINKER:--push-state,-Bstatic,-lm,--pop-state)
endif()
