trelmo_bench(bench_frame SOURCES frame_bench.cpp DEPS trelmo_tools trelmo_game trelmo_robots)
target_include_directories(bench_frame PRIVATE ${PROJECT_SOURCE_DIR})
add_dependencies(bench_frame trelmo_data)
