// The log and the options are set up once a process, at their first use.
// A test that sets or reads them starts them over and ends them again, so
// a test run in one process with others sees its own, as in a process of
// its own.
#pragma once

#include "platform/vosk_base.h"
#include "tests/support/process_state.h"

#include <string>

// The log set up afresh by the test's first message (from VOSK_LOGFILE or
// a request), and closed and forgotten after the test.
using LogStartsOver = ResetAround<VoskLogForget>;

// The log written to path (VOSK_LOGFILE) while it lives.
struct TestLog {
    LogStartsOver over;
    ScopedEnv variable;
    explicit TestLog(const std::string& path) : variable("VOSK_LOGFILE", path.c_str()) {}
};

// VOSK_OPTIONS while it lives, fetched again at the next query and after
// (the options are fetched when first asked for).
struct TestOptions {
    ScopedEnv variable;
    ResetAround<VoskOptionsForget> forget;
    explicit TestOptions(const char* options) : variable("VOSK_OPTIONS", options) {}
};
