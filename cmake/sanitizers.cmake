# KD7M_SANITIZE=ON builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer. GCC's "undefined" group leaves out
# float-cast-overflow (a double too large for the integer it is cast to), so it
# is named on its own. No check recovers: the first finding ends the program.
option(KD7M_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KD7M_SANITIZE)
  set(kd7m_sanitize_flags
      -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${kd7m_sanitize_flags})
  add_link_options(${kd7m_sanitize_flags})
endif()
