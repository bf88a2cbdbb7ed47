// Audio output through the current driver.
#pragma once

struct VoskAudio;

// Closes the current driver; callers pass the handle they opened.
void VoskAudioClose(VoskAudio* handle);
