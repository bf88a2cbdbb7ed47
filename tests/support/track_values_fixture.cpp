// What track load reads from the game loop besides the track list (in
// ui_reads_fixture.cpp), as the tests see it: no editor.
#include "track/track_values.h"

int EditorEnabled;
