trelmo_bench(bench_mixer SOURCES mixer_bench.cpp DEPS trelmo_platform)
