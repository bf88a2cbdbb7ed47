trelmo_bench(bench_ground_gl SOURCES ground_gl_bench.cpp DEPS trelmo_terrain)
