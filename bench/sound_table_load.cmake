trelmo_bench(bench_sound_table_load SOURCES sound_table_load_bench.cpp DEPS trelmo_game ZLIB::ZLIB)
