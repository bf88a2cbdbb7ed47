// Cheap bounds on an angle, for tests that only need to know the angle is
// well inside a window.
#include "robots/auto_pilot_parts.h"

#include "common/unit_math.h"

#include <cmath>

namespace {

// atan(t) for t in [0, 1], within 1e-5 (Abramowitz and Stegun 4.4.47).
double AtanUnit(double t)
{
    double s = t * t;
    return t * (0.9998660 + s * (-0.3302995 + s * (0.1801410 + s * (-0.0851330 + s * 0.0208351))));
}

} // namespace

bool AutoPilotAngleBounds(double y, double x, float* low, float* high)
{
    if (!std::isfinite(x) || !std::isfinite(y) || (x == 0.0 && y == 0.0))
        return false;
    double ax = std::fabs(x), ay = std::fabs(y);
    double most = ax > ay ? ax : ay, least = ax > ay ? ay : ax;
    double a = AtanUnit(least / most);
    if (ay > ax)
        a = PiDouble / 2 - a;
    if (std::signbit(x))
        a = PiDouble - a;
    if (std::signbit(y))
        a = -a;
    // atan2 is within half a double's step of the true angle and its float
    // within half a float's step (2e-7 at pi) of that: ten times the
    // polynomial's error leaves room for both.
    *low = (float)(a - 1e-4);
    *high = (float)(a + 1e-4);
    return true;
}
