// The bike setup: the 52 settings of the local rider's bike (records in
// SettingsStore.setup), their block of key=value lines inside "@config"
// and in setup files, the Stability assist and the push into a bike.
#pragma once

struct DataFile;
struct Bike;

constexpr int StabilitySettingCount = 15;
constexpr int StabilityKnotCount = 6;
// The Advanced Stability values at Stability 0, 20, 40, 60, 80 and 100,
// rows in the order of the setup records from Leveling on.
extern const float StabilityKnots[StabilitySettingCount][StabilityKnotCount];

// 1 when key is one of the 52 (the value then applied), 0 otherwise.
int BikeSetupKeyRead(const char* key, const char* value);
// The 52 lines in key order.
void BikeSetupWrite(DataFile* file);
// Sets the 15 Advanced Stability records from the knots; returns the knot
// segment used, 0 to 4.
int StabilityApply(int stability);
// Pushes the setup into a bike through its setters.
void BikeApplySetup(Bike* bike);
