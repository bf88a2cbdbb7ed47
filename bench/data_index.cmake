trelmo_bench(bench_data_index SOURCES data_index_bench.cpp DEPS trelmo_game)
