// The range check of a number a file brings: NaN lies in no range, so one
// comparison pair refuses it along with the infinities.
#pragma once

inline bool ValueWithin(float value, float low, float high) { return value >= low && value <= high; }
