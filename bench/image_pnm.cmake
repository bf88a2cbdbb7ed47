trelmo_bench(bench_image_pnm SOURCES image_pnm_bench.cpp DEPS trelmo_media)
