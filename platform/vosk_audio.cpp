// Audio driver selection and the forwarding entry points.
#include "platform/vosk_audio.h"

void VoskAudioClose(VoskAudio*) {}
