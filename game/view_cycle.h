// The view cycle on a typed Tab and the Previous and Next Bike keys, as
// rules over the view's state and as the tick's steps that apply them.
#pragma once

#include <cstdint>

struct Bike;
struct StandingsState;

// The mode after a Tab: rider view to chase camera (to the editor with
// it), editor to chase, chase to free, free to rider; the title stays.
int ViewCycleNext(int mode, int editor);
// Tab on ViewMode; leaving the editor first brings the terrain up to date
// and puts every bike back on it.
void ViewCycle();

// Lifts a bike in 0.25 ft steps while it touches the ground, no higher
// than its frame at ceiling; a bike already clear ends where it was.
void ViewBikeLift(Bike* bike, float ceiling);
// ViewBikeLift for every slot's bike, below the terrain's highest sample
// plus 20 ft.
void ViewBikesLift();

// Whether Previous and Next Bike may move the view: a viewed rider who is
// not local, online warm-up, or spying.
int ViewStepAllowed(int viewedLocal, int onlineWarmup, int spy);
// The slot of the standings row before (step -1) or after (+1) the viewed
// slot's, held to the rows; a slot not in them counts as after the last.
// The viewed slot itself with no rows.
int ViewStepSlot(const StandingsState* standings, int viewedSlot, int step);
// Previous (-1) or Next (+1) Bike on ViewedSlot, when allowed.
void ViewBikeStep(int step);

// A pressed game key of the views: the typed Tab, Previous and Next Bike,
// and "Screenshot" outside the editor. 1 when the press was theirs.
int ViewKeyPress(uint32_t code);
