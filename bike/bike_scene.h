// The bikes' part of the race scene: the alerts at the checkpoints ahead
// of fallen riders, each bike's opacity and draw variant, and the two bike
// passes around the statues and billboards.
#pragma once

#include "track/race_values.h"

// Clears every checkpoint's alert word, then sets it at the next gate of
// each fallen rider in the standings; online, remote riders not heard
// from for a second are passed over. Nothing without lap lists.
void BikeSceneAlerts();
// The opacity of every slot's bike this frame (1 for empty slots): a ghost
// fades out as the local rider comes near it; online a remote rider not
// heard from for a second, or off the course while the own rider is not,
// is hidden (0).
void BikeSceneOpacities(float opacity[RaceSlotCount]);
// The RiderDrawMode of a slot's bike: the first-person forms for the
// viewed slot as "Hide 1st Person Rider" says, else the full rider.
int BikeSceneVariant(int slot, int viewedSlot);
// Draws the opaque bikes (opacity 1 or more), or with faded set the others
// with BikeAlpha at their opacity.
void BikeScenePass(const float opacity[RaceSlotCount], const float eye[3], int viewedSlot, int faded);
