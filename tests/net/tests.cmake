trelmo_test_folder(net DEPS trelmo_net trelmo_test_support)
# The racing tests assemble a bike from the generated data.
add_dependencies(net_tests trelmo_data)

# The whole program with --connect against the scripted server, under the
# test command's display.
trelmo_test(net_program_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net/program/connect_test.cpp
  DEPS trelmo_app trelmo_test_support)
add_dependencies(net_program_tests trelmo trelmo_data)

# The dispatch under libFuzzer: only in a clang build configured with
# -DTRELMO_FUZZ=ON and -fsanitize=fuzzer-no-link in its flags, from the
# top of the tree:
#   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
#     -DTRELMO_TESTS=ON -DTRELMO_FUZZ=ON -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link,address \
#     -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address
#   cmake --build build/fuzz --target net_dispatch_fuzz
#   build/fuzz/bin/net_dispatch_fuzz -runs=100000
option(TRELMO_FUZZ "Build the network dispatch fuzzer (clang)" OFF)
if(TRELMO_FUZZ)
  add_executable(net_dispatch_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/net/fuzz/dispatch_fuzz.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/race_launch_seam.cpp)
  target_compile_definitions(net_dispatch_fuzz PRIVATE TRELMO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(net_dispatch_fuzz PRIVATE trelmo_app
   )
  target_link_options(net_dispatch_fuzz PRIVATE -fsanitize=fuzzer)
endif()
