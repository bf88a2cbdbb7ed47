// The window and its OpenGL context.
#pragma once

struct VoskWindow;

// Deletes the context and closes the window.
void VoskGlClose(VoskWindow* window);
