// The bike models as the "Bike" choice offers them, the prefix of each
// model's skins, and the old model names that saved files may still hold.
#pragma once

constexpr int BikeModelCount = 33;

// The "Bike" choice's options, in chooser order.
extern const char* const BikeModelOptions[BikeModelCount];

// The skin prefix of option index: the name up to its "(" and a "-"; the
// 50 cc bikes share the skins of their 125 cc brothers. Null outside
// 0 <= index < BikeModelCount.
const char* BikeSkinPrefix(int index);

// "crf250" and its three brothers name the 2008 models; any other name is
// returned as it is.
const char* BikeLegacyName(const char* name);
