// Camera rotations for the scene: 9 floats row by row whose columns are the
// camera's right, up and backward axes in world coordinates; the view runs
// along minus the third column.
#pragma once

// The free camera's basis from pitch and yaw (radians). At (0, 0) the view
// runs along +z with the right axis along -x.
void CameraBasisFromAngles(float rotation[9], float pitch, float yaw);
// The rotation of a unit quaternion.
void RotationFromQuaternion(float rotation[9], float w, float x, float y, float z);
// The rotation turned about its own right axis by angle (radians): the up
// and backward columns tip, the right column stays.
void CameraPitchBy(float rotation[9], float angle);
