// The command line: "--name value" or "--name=value" options in a fixed
// order of testing, "--" to end them, and at most one plain argument, the
// demo to play. The parser only stores values; GameMain prints the text and
// ends the program.
#pragma once

#include <string>

// GameMain's argument cursor.
struct OptionCursor {
    int remaining;       // arguments not yet consumed
    char** next;         // the next one to look at
    int ended;           // 1 once "--" has been seen
};
OptionCursor OptionCursorStart(int argc, char** argv);

// 1 when the argument at the cursor is the option and has been consumed.
// A flag passes a null value; a value option gets the value text or null
// when it is missing.
int OptionMatch(OptionCursor* cursor, const char* name, const char** value);

enum class OptionOutcome {
    Run,       // go on with start-up
    OpenHome,  // --open-home: open the per-user folder, then end with 0
    Fail,      // end with 1
};
// Parses the whole command line into the values below and the lower
// layers' switches. Text for standard error (the notices, or the message
// that ends the program) is appended to text.
OptionOutcome RunOptionsParse(int argc, char** argv, std::string* text);

// The options that only the game's own later steps act on.
struct RunOptionsRecord {
    int nosound;
    int learn;               // --learn: racing lines written back to the track
    int practice;            // robots take the "tester" personality
    int warp;
    float lockFps;           // 0: off; otherwise 1 or more
    float fakeLag;           // seconds, 0..1
    int fakeLoss;            // percent, 0..100
    const char* recordAudio; // the audio capture's file, or null
    int recordVideo;
    int rotateLineup;
    int hiddenPause;
    int hiddenHud;
    int depth = 16;          // colour bits handed to the window, 0..32
    int drawRenderStats;
    int accurateSkip;
    const char* track;       // the track to race on at once, or null
    int glfinish;
};
extern RunOptionsRecord RunOptions;

// Values other parts of the game read, set from the command line.
extern float ChaseCenter[3];          // the chase camera's aim point (0, 2.52, 0.52)
extern const char* ServerPassword;    // null: none
extern const char* PlayDemoName;      // the demo named on the command line, or null

// A configured or given window side as the window gets it: 0 stays the
// desktop size, any other value is held to 320..16384.
int WindowSideClamp(int side);
