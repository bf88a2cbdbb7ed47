// The close request as the long steps see it: start-up, a race start and
// a track load look here between their stages and stop early, so the
// frame loop soon takes the request and shuts down in order.
#pragma once

// 1 while a close signal waits for the pump. Tests put their own in.
extern int (*CloseRequested)();
