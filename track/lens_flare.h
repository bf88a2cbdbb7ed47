// The lens flares of the track's lighting: each frame a flare shows only
// where the finished frame has the sun's bright sky at its pixel and
// nothing nearer covers it, read back one pixel of colour and depth.
#pragma once

struct LensFlare;

// The eye distance of a depth-buffer value, near plane 0 to far plane 1.
float DepthToLinear(float z);

// Where a flare falls: its camera components, screen position and pixel.
struct LensFlareView {
    float camera[3];  // along right, up and backward
    float screen[2];  // on the plane 1 in front of the camera
    int pixel[2];
};
// 1 when the flare lies in the view and on a pixel of the width x height
// frame; halfX, halfY are the view's half extents at distance 1.
int LensFlareProject(const LensFlare* flare, const float eye[3], const float rotation[9], float halfX,
                     float halfY, int width, int height, LensFlareView* view);
// The fade towards the view's edges, 0 to 1.
float LensFlareEdgeFade(const float screen[2], float halfX, float halfY);
// The visibility from what the frame holds at the flare's pixel.
float LensFlareVisibility(const LensFlare* flare, const LensFlareView* view, const unsigned char rgb[3],
                          float depth, float halfX, float halfY);

// Tests and draws every flare, last in the frame, with the modelview at
// identity; only with "Enable Lens Flares" on.
void LensFlareDraw(const float eye[3], const float rotation[9]);
