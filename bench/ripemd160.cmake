trelmo_bench(bench_ripemd160 SOURCES ripemd160_bench.cpp DEPS trelmo_common OpenSSL::Crypto)
# OpenSSL's low-level digest calls are deprecated but still the fair comparison.
target_compile_options(bench_ripemd160 PRIVATE -Wno-deprecated-declarations)
