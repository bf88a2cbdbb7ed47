trelmo_bench(bench_cache_failures SOURCES cache_failures_bench.cpp DEPS trelmo_media ZLIB::ZLIB)
