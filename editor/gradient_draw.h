// Drawing the gradients in the editor view's world frame (GL).
#pragma once

struct Gradient;

// The curved segment from point i as graph vertices (distance, 0, -height)
// every 0.25 up to the next point; the last point gives its own vertex.
void EditorDrawGradientSegment(const Gradient& g, int i);
// Axis, start cross and end handles of gradient index (valid).
void EditorDrawGradient(int index);
// Modes 5-10: every gradient; Gradient Edit adds the selected one's
// profile graph.
void EditorDrawGradients();
