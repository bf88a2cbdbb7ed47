// The robot riders' driving: once per tick a robot keeps a path of line
// points ahead of it, built section by section from the learned lines,
// holds and launches at the starting gate, then rides the path by lean
// with a speed law, or recovers when it makes no progress. The inputs are
// written straight into the bike; none is ever left not finite.
#pragma once

struct Bike;

// One tick of a robot (personality above 0); the race tick calls it
// before the bike step.
void AutoPilotDrive(Bike* bike);
// The race tick's rider steps: between Open and Close the robots read the
// riders' frames from a table, and the race tick names each slot right
// after its rider's step (all that runs in there), so that the entry
// follows a step that moves its frame.
void AutoPilotRidersStepOpen();
void AutoPilotRiderStepped(int slot);
void AutoPilotRidersStepClose();

// The line-analysis skill the robot plans its next line with: its
// personality's skill when close, or when leading by more than its lead
// allowance over the second rider.
int AutoPilotPlanSkill(const Bike* bike);
// Section `section`'s line weights for the pick: how cheap each line's
// best chain over the next eight sections is against the cheapest, with
// the race-start analysis taking over from 40 s to 60 s and the start
// section's weights squeezed into 0.8..1.
void AutoPilotLineWeights(int section, int skill, float weights[45]);
// Picks and appends the next section's line to the path when the section
// has a line: trim, append and the join onto what is already there.
void AutoPilotPickLine(Bike* bike);

// Throttle, clutch and both brakes of one tick towards a target speed
// (ft/s); in the air the rear wheel levels the bike.
void AutoPilotSpeedControl(Bike* bike, float speed, float targetSpeed);
// The launch t seconds after the robot's launch time: the clutch comes in
// over 0.25 s; returns the clutch.
float AutoPilotLaunch(Bike* bike, float t);

// One tick of normal driving: goal point, target lean and speed, steer.
void AutoPilotSteer(Bike* bike);
// Path progress: the index of the first path point ahead of the frame,
// with the fraction of the way from the one before it.
float AutoPilotLineAhead(const Bike* bike);
// The signed radius (positive turning right) of the circle that leaves
// the frame along its velocity and passes through the goal corrected for
// the present turn radius r. axes: the bike's velocity axes.
float AutoPilotSteerCurvature(const Bike* bike, const float goal[3], float r, const float axes[3][3]);

// A bike's velocity axes as rows: lateral (to the right of the motion),
// up, backward (against the motion; (0, 0, 1) when still).
void AutoPilotVelocityAxes(const Bike* bike, float axes[3][3]);
// centre + A s + B t for (s, t) = (e1, e2), (e1, e4), (e3, e4), (e3, e2),
// with A the axes' first row and B their third.
void QuadCorners(float out[4][3], const float centre[3], const float axes[3][3], float e1, float e2, float e3,
                 float e4);
// The x/z rectangle a bike claims: 2 ft to each side of its motion, from
// 4 ft behind the frame to one second of travel (and 4 ft) ahead. Corners
// left front, left back, right back, right front.
void AutoPilotTrafficBox(const Bike* bike, float out[4][3]);
// 1 when an edge of one box crosses an edge of the other; the same either
// way round.
int AutoPilotBoxesMeet(const float a[4][3], const float b[4][3]);
// AutoPilotBoxesMeet of two riders' traffic boxes.
int AutoPilotTrafficBoxesMeet(const Bike* a, const Bike* b);
// The nearest rider in front whose traffic box meets the robot's, or null.
// axes: the robot's velocity axes.
const Bike* AutoPilotTraffic(const Bike* bike, const float axes[3][3]);
// The target speed behind the rider other: slowed to its speed across the
// robot's turn when the robot would run into it, held below it when close.
float AutoPilotFollowSpeed(Bike* bike, float r, const float axes[3][3], float speed, float targetSpeed,
                           const Bike* other);
