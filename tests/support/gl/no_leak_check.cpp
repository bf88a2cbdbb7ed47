// Programs that open GL contexts run without the leak check at exit: Mesa's
// rasterizer threads are still winding down then, and the leak checker's
// thread suspension can crash on them, failing a test that passed.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
