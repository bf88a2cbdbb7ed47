trelmo_bench(bench_model_load SOURCES model_load_bench.cpp DEPS trelmo_media ZLIB::ZLIB)
