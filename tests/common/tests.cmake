trelmo_test_folder(common DEPS trelmo_common trelmo_test_support EXCLUDE out_of_memory.cpp)

# The out-of-memory path closes audio and the window and shows a box; the
# test sees those calls through fakes put in their place at link time.
trelmo_test(common_out_of_memory_tests SOURCES common/out_of_memory.cpp
  DEPS trelmo_common trelmo_test_support
  LINK_OPTIONS -Wl,--wrap=_Z14VoskAudioCloseP9VoskAudio -Wl,--wrap=_Z11VoskGlCloseP10VoskWindow
    -Wl,--wrap=_Z14VoskMessageBoxPKcS0_z)
