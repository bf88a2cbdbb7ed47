// Writes bytes into a FIFO from a thread once a reader has it open; with
// no reader within 5 s it gives up, so a test that refuses the FIFO fails
// instead of hanging.
#pragma once

#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

inline std::thread FifoWriter(const std::string& fifo, const std::string& bytes)
{
    return std::thread([fifo, bytes] {
        int out = -1;
        for (int tries = 0; out < 0 && tries < 500; ++tries)
            if ((out = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
                usleep(10000);
        if (out < 0)
            return;
        // Within a pipe's buffer: written at once, the reader takes it later.
        ssize_t written = write(out, bytes.data(), bytes.size());
        (void)written;
        close(out);
    });
}
