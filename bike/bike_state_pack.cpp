// Writing the packed rider state (format 5).
#include "bike/bike.h"
#include "bike/bike_state.h"
#include "common/little_endian.h"
#include "common/unit_math.h"
#include "terrain/terrain.h"
#include "track/race_values.h"

#include <algorithm>
#include <cmath>

uint32_t PackedQuantise(double v, double lo, double hi, double scale, uint32_t top)
{
    // Example: steering 0 in -Pi/4..Pi/4 with scale 255 / (Pi/2) gives floor(127.5) = 127.
    float single = (float)v;
    // A NaN would reach floor and an unsigned conversion undefined.
    double clamped = std::isnan(single) ? lo : std::clamp((double)single, lo, hi);
    double n = std::floor((clamped - lo) * scale);
    if (!(n > 0))  // also an empty interval's 0 x infinity
        return 0;
    // The comparison is made in double before converting, as a huge or infinite n would not fit
    // the integer.
    return n >= (double)top ? top : (uint32_t)n;
}

namespace {

constexpr float QuarterPi = Pi / 4;
constexpr float TwoOverPi = 2 * InvPi;
constexpr float OneOverTwoPi = InvPi / 2;

void PutQuaternion(uint8_t* out, const dReal* q)
{
    // The interval is 2 wide, hence the scale of 0.5. A part of 1 gives 65535 and a part of 0
    // gives 32767.
    for (int i = 0; i < 4; i++)
        LittleEndianPut(out + 2 * i, PackedQuantise(q[i], -1.0, 1.0, 0.5 * 65535.0, 65535), 2);
}

// x is divided by the extent where y and z multiply by its reciprocal.
uint32_t FrameXQuantise(double x, double extent)
{
    float single = (float)x;
    double clamped = std::isnan(single) ? 0.0 : std::clamp((double)single, 0.0, extent);
    // Dividing and multiplying by a reciprocal can round differently, and floor may turn that into
    // a neighbouring code, so the two forms are not interchangeable.
    double n = std::floor(clamped / extent * 16777215.0);
    // Also catches the NaN of 0 / 0 when the extent is zero.
    if (!(n > 0))
        return 0;
    return n >= 16777215.0 ? 16777215u : (uint32_t)n;
}

uint8_t StateByte(const Bike* bike)
{
    if (bike->crashTimer > 0) {
        // Tick 1 gives 0 and TicksPerSecond gives 15; longer times are capped there. Rounding down
        // means StateByteApply never restores a longer time than was packed.
        int n = std::min(15, (15 * bike->crashTimer - 15) / (TicksPerSecond - 1));
        return (uint8_t)(16 * n + 7);
    }
    // The gear stops at 6 because 7 in these bits means a crash.
    int gear = std::clamp((int)bike->gear, 0, 6);
    int foot = bike->footDown > 0.0f;
    float fifteenths = 15.0f * bike->throttle;
    int n = std::isnan(fifteenths) ? 0 : (int)std::clamp(std::trunc(fifteenths), 0.0f, 15.0f);
    // Gear 3, foot down and throttle 0.5 give 3 + 8 + 16 * 7 = 123.
    return (uint8_t)(gear + 8 * foot + 16 * n);
}

}  // namespace

void BikeStatePack(const Bike* bike, uint8_t out[BikeStateBytes])
{
    const Terrain* terrain = ActiveTerrain;
    double extent = terrain->extent;
    // The height scale below comes from ymax - ymin, so the top of the clamped interval meets the
    // top code.
    double ymin = terrain->loadedMinHeight, ymax = (double)(terrain->loadedMinHeight + terrain->extent);
    const dReal* frame = dBodyGetPosition(bike->bodies[FrameBody]);
    LittleEndianPut(out + BikeStateFrameAt, FrameXQuantise(frame[0], extent), 3);
    LittleEndianPut(out + BikeStateFrameAt + 3,
                    PackedQuantise(frame[1], ymin, ymax, 1.0 / (ymax - ymin) * 16777215.0, 16777215), 3);
    LittleEndianPut(out + BikeStateFrameAt + 6,
                    PackedQuantise(frame[2], 0.0, extent, 1.0 / extent * 16777215.0, 16777215), 3);
    PutQuaternion(out + BikeStateFrameTurnAt, dBodyGetQuaternion(bike->bodies[FrameBody]));

    const dReal wheelScale = (double)OneOverTwoPi * 255.0;
    // The angles come from the joints, which ODE derives from the attached bodies' poses. Steering
    // past 45 degrees either way saturates.
    out[BikeStateSteerAt] = (uint8_t)PackedQuantise(dJointGetHingeAngle(bike->joints[SteeringHeadJoint]), -QuarterPi,
                                                    QuarterPi, (double)TwoOverPi * 255.0, 255);
    // Zero travel makes the scale infinite and the product NaN, which PackedQuantise turns into 0.
    double tw = bike->parameters.swingarmTravel, tf = bike->parameters.forkTravel;
    out[BikeStateSwingarmAt] =
        (uint8_t)PackedQuantise(dJointGetHingeAngle(bike->joints[SwingarmPivotJoint]), -tw, 0.0, 255.0 / tw, 255);
    out[BikeStateForkAt] =
        (uint8_t)PackedQuantise(dJointGetSliderPosition(bike->joints[ForkJoint]), -tf, 0.0, 255.0 / tf, 255);

    const dReal* rider = dBodyGetPosition(bike->bodies[RiderBody]);
    // 0.03125 is 1/32, for an interval 32 wide. An offset of 0 packs as 32767 and reads back as
    // about -0.00024.
    for (int k = 0; k < 3; k++)
        LittleEndianPut(out + BikeStateRiderAt + 2 * k,
                        PackedQuantise(rider[k] - frame[k], -16.0, 16.0, 0.03125 * 65535.0, 65535), 2);
    PutQuaternion(out + BikeStateRiderTurnAt, dBodyGetQuaternion(bike->bodies[RiderBody]));

    out[BikeStateFrontWheelAt] =
        (uint8_t)PackedQuantise(dJointGetHingeAngle(bike->joints[FrontAxleJoint]), -Pi, Pi, wheelScale, 255);
    out[BikeStateRearWheelAt] =
        (uint8_t)PackedQuantise(dJointGetHingeAngle(bike->joints[RearAxleJoint]), -Pi, Pi, wheelScale, 255);
    out[BikeStateFlagsAt] = StateByte(bike);
    // 10000 rpm becomes 19999 and reads back as about 9999.65; a negative speed packs as 0.
    double rpm = (double)bike->engineSpeed * RpmPerRadianPerSecond;
    LittleEndianPut(out + BikeStateRpmAt, PackedQuantise(rpm, 0.0, 32768.0, 65535.0 / 32768.0, 65535), 2);

    // Bit 0 of the swingarm and fork bytes is reserved.
    out[BikeStateSwingarmAt] &= 0xfe;
    // Clearing the bit leaves 128 even codes, so a fully extended fork is stored as 254 and reads
    // back compressed by 1/255 of its travel.
    out[BikeStateForkAt] &= 0xfe;
}
