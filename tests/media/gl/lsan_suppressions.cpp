// SDL's video start-up leaves a libdbus block that is never freed; it is
// not ours to free, so the leak checker is told to let it pass.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
