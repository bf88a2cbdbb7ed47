// The console's command and chat line: its history, and the interpreter of
// a finished line. A line led by '/' or '\' is a command, any other chat.
#pragma once

#include "app/console_screen.h"

constexpr int ChatHistoryMax = 100;

// Entry 0 is the line being edited, then earlier lines, newest first.
struct ChatHistoryRecord {
    char entries[ChatHistoryMax][ConsoleFieldMax + 1];
    int count;     // 1 to 100
    int position;  // the entry shown in the line
};
extern ChatHistoryRecord ChatHistory;
// GameClock of the last chat line taken; two must be over 2 s apart.
extern double ChatLastTime;

// 1 when the line was taken (it then joins the history), 0 when it stays.
int ChatCommand(const char* line);
