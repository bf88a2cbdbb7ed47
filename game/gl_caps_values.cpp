// What the driver offered at start-up, which the graphics menus show.
#include "game/startup_gl.h"

GlCapsProbedRecord GlCapsProbed;
