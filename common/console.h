// The program-wide message function and the on-screen ring of its lines.
#pragma once

constexpr int ConsoleRingLines = 1000;
constexpr int ConsoleLineBytes = 128;
constexpr int ConsoleShownMax = 5;

struct ConsoleRingState {
    char lines[ConsoleRingLines][ConsoleLineBytes];
    int head;         // the line the next message fills
    int shownCount;   // newest lines the overlay shows, 0 to 5
    double hideTime;  // GameClock value at which they stop showing
};
extern ConsoleRingState ConsoleRing;

// One message: to the log (a newline added when missing) and into the ring.
void ConsolePrint(const char* text);
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// While set, also called with every message: a cache keeps what a reader
// said when it failed, to say it again when the same file is asked for.
extern void (*ConsoleEcho)(const char* text);
// Empties every line (start-up does this before the first message shows).
void ConsoleClear();
