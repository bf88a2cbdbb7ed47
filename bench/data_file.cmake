trelmo_bench(bench_data_file SOURCES data_file_bench.cpp DEPS trelmo_common ZLIB::ZLIB)
