trelmo_bench(bench_terrain_load SOURCES terrain_load_bench.cpp DEPS trelmo_terrain ZLIB::ZLIB)
