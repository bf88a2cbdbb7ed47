// Engine torque curves of the bike table, built at compile time. Only
// bike_info.cpp includes this.
//
// Every curve pair has the same shape: closed throttle gives a little idle
// torque (2, 2, 1, 0 up to 1500 rpm) and then engine braking that grows
// with rpm; full throttle holds its low-end torque up to 2000 rpm, rises to
// the model's peak, falls towards the rev limit, is 0 at the limit and
// below the closed-throttle curve above it, so the engine cannot be driven
// past the limit. Four-strokes rise early and stay broad; two-strokes come
// in late and steeply and fall away faster after the peak.
#pragma once

#include "bike/bike_info.h"

struct BikeCurvePair {
    float closed[BikeCurveEntries];
    float open[BikeCurveEntries];
};

// What sets one model's curves apart.
struct BikeCurveShape {
    bool twoStroke;
    float brakingPerStep;  // closed-throttle torque lost per 500 rpm
    float peak;            // full-throttle peak, lbf ft
    int peakRpm;
    int limitRpm;          // first rpm at which full throttle gives 0
    float lowEnd;          // full-throttle torque up to 2000 rpm, as part of the peak
    float fallEnd;         // torque just short of the limit, as part of the peak
};

// The fallback model's measured pair.
constexpr BikeCurvePair Kx250f2009Curves = {
    {2, 2, 1, 0, -1, -1, -2, -2, -3, -3, -4, -4, -5, -5, -6, -6, -7, -7, -8, -8, -9, -9, -10, -10, -11,
     -11, -12, -12, -13, -13, -14, -14, -15, -15, -16, -16, -17, -17, -18, -18, -19, -19, -20, -20, -21, -21,
     -22, -22, -23, -23},
    {5, 5, 5, 5, 5, 6.5f, 8.1f, 9.7f, 11.3f, 12.9f, 14.54f, 13.72f, 16.03f, 17.62f, 18.9f, 19.62f, 19.79f, 19.55f,
     19.28f, 18.89f, 18.52f, 18.04f, 17.24f, 16.68f, 16.16f, 15.49f, 14.61f, 13.58f, 0, -13.5f, -14, -14.5f, -15,
     -15.5f, -16, -16.5f, -17, -17.5f, -18, -18.5f, -19, -19.5f, -20, -20.5f, -21, -21.5f, -22, -22.5f, -23, -23.5f},
};

// To hundredths, as a dyno sheet would give them.
constexpr float BikeCurveRound(double value)
{
    double scaled = value * 100.0;
    long long whole = (long long)(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    return (float)((double)whole / 100.0);
}

constexpr BikeCurvePair BikeCurvesMake(const BikeCurveShape& shape)
{
    BikeCurvePair pair{};
    constexpr float idle[4] = {2, 2, 1, 0};
    for (int k = 0; k < BikeCurveEntries; k++)
        pair.closed[k] = k < 4 ? idle[k] : BikeCurveRound(-(double)shape.brakingPerStep * (k - 3));

    const int peakStep = shape.peakRpm / 500;
    const int limitStep = shape.limitRpm / 500;
    const double peak = shape.peak;
    double low = peak * shape.lowEnd;
    low = low < 2.25 ? 2.25 : low;  // never below the closed-throttle idle torque
    const double end = peak * shape.fallEnd;
    for (int k = 0; k < BikeCurveEntries; k++) {
        double value;
        if (k <= 4) {
            value = low;
        } else if (k < peakStep) {
            double t = (double)(k - 4) / (peakStep - 4);
            double rise = shape.twoStroke ? t * t * (3 - 2 * t) : 1 - (1 - t) * (1 - t);
            value = low + (peak - low) * rise;
        } else if (k == peakStep) {
            pair.open[k] = shape.peak;
            continue;
        } else if (k < limitStep) {
            double t = (double)(k - peakStep) / (limitStep - peakStep);
            double fall = shape.twoStroke ? t : t * t;
            value = peak - (peak - end) * fall;
        } else if (k == limitStep) {
            value = 0;
        } else {
            value = pair.closed[k] - 0.5;
        }
        pair.open[k] = BikeCurveRound(value);
    }
    return pair;
}
