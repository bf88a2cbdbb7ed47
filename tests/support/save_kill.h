// A save run in a child of the test, killed with SIGKILL at one step of its
// commit (the renames and the journal's removal, counted from 1), as a
// power cut or a kill would stop the program there.
#pragma once

#include "common/data_save.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace save_kill {
inline int At, Seen;
inline void Step(int step)
{
    Seen = step;
    if (step == At)
        raise(SIGKILL);
}
} // namespace save_kill

// step 0 kills nowhere. The steps the save took, or minus the signal
// that ended the child.
template <typename Save> inline int SaveKilledAt(int step, Save save)
{
    pid_t pid = fork();
    if (pid == 0) {
        save_kill::At = step;
        DataSaveStepHookSet(save_kill::Step);
        save();
        _exit(save_kill::Seen);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}
