// Race leave: free practice on the loaded track, the other riders gone and
// the slot-0 bike stood back just before the lap line.
#pragma once

void RaceLeave();
