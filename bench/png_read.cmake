trelmo_bench(bench_png_read SOURCES png_read_bench.cpp DEPS trelmo_media trelmo_tools)
