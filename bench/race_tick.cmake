trelmo_bench(bench_race_tick SOURCES race_tick_bench.cpp DEPS trelmo_game trelmo_robots)
# Every world step the race tick takes is timed on its way through.
target_link_options(bench_race_tick PRIVATE -Wl,--wrap=dWorldStep)
target_include_directories(bench_race_tick PRIVATE ${PROJECT_SOURCE_DIR})
add_dependencies(bench_race_tick trelmo_data)
