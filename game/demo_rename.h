// The name a demo being recorded gets when it closes (namedemo).
#pragma once

// The first word of arguments, with ".zqdemo" added unless it ends so,
// becomes DemoState.pendingName: "Demo name updated", 1. Otherwise 0 with
// "Not currently recording a demo" (nothing recorded, or a time trial),
// "Name too long", or "Bad demo name" for a name that would leave the
// demos folder.
int DemoRename(const char* arguments);
// The recording just closed takes the pending name (never over an existing
// demo: it then keeps its own); the name is emptied.
void DemoPendingNameApply();
