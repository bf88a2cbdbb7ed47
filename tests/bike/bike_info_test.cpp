/*
 * Checks the table of bike models and the functions that read it: exact lookup by name, lookup
 * with a fallback, the two-stroke test and torque interpolation. The expected names, engine
 * classes, model stems, peaks and rev limits stand in a second table here, paired with the game's
 * table by index, so both must keep the same order. Torque curves hold one value per 500 rpm,
 * which is how entry numbers become rpm throughout. The fallback test also reads the shared
 * console ring, since a substituted model is announced there.
 */
#include "bike/bike_info.h"

#include "common/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

namespace {

const char* NewestConsoleLine()
{
    // The head is the slot the next line goes to, so the newest line is one behind it. Adding the
    // ring size before the modulo keeps the index from going negative when the head is 0.
    return ConsoleRing.lines[(ConsoleRing.head + ConsoleRingLines - 1) % ConsoleRingLines];
}

// Compares bytes, so curves count as shared only when every entry has the same bit pattern; 0 and
// -0 would differ.
bool SameCurve(const float* a, const float* b) { return memcmp(a, b, BikeCurveEntries * sizeof(float)) == 0; }

// The model table as the game documents it, row by row.
struct ModelRow {
    const char* name;
    const char* engineClass;
    const char* stem;
    float peak;
    int peakRpm;
    // The rpm of the first full-throttle entry at or below zero.
    int limitRpm;
    // True means five gears, with the sixth ratio marked absent by -1.
    bool fiveSpeed;
};
// Row order matters: row m is compared with BikeInfoTable[m], so a model inserted in the game's
// table needs its row at the same place here.
const ModelRow Models[] = {
    {"crf450(2011)", "450f", "crf450", 34.6f, 6500, 12000, true},
    {"kx450f(2011)", "450f", "kx450f", 35.8f, 6500, 12000, true},
    {"rmz450(2011)", "450f", "rmz450", 36.1f, 7000, 12000, true},
    {"yz450f(2011)", "450f", "yz450f", 33.0f, 7000, 12000, true},
    {"450sxf(2011)", "450f", "450sxf", 35.4f, 7500, 12500, true},
    {"350sxf(2011)", "450f", "350sxf", 27.7f, 8000, 12000, true},
    {"250sx(2012)", "250", "250sx", 32.58f, 8000, 10500, true},
    {"cr250(2007)", "250", "cr250", 32.84f, 7500, 10500, true},
    {"kx250(2006)", "250", "kx250", 32.07f, 7500, 10500, true},
    {"rm250(2008)", "250", "rm250", 31.51f, 7500, 10500, true},
    {"yz250(2012)", "250", "yz250", 29.9f, 7500, 10500, true},
    {"crf250(2009)", "250f", "crf250", 20.39f, 8500, 14000, true},
    {"kx250f(2009)", "250f", "kx250f", 19.79f, 8000, 14000, true},
    {"rmz250(2009)", "250f", "rmz250", 20.24f, 8500, 14000, true},
    {"yz250f(2009)", "250f", "yz250f", 20.07f, 8500, 14000, true},
    {"crf250(2008)", "250f", "crf250", 19.1f, 9500, 13500, true},
    {"kx250f(2008)", "250f", "kx250f", 19.0f, 8500, 13500, true},
    {"rmz250(2008)", "250f", "rmz250", 19.3f, 8500, 13500, true},
    {"yz250f(2008)", "250f", "yz250f", 19.0f, 8500, 13500, true},
    {"cr125", "125", "cr125", 15.97f, 10000, 13000, true},
    {"kx125", "125", "kx125", 16.81f, 9500, 13000, false},
    {"rm125", "125", "rm125", 16.51f, 10500, 14000, false},
    {"yz125", "125", "yz125", 15.86f, 10000, 13000, false},
    {"125sx", "125", "125sx", 17.41f, 10500, 13000, false},
    {"crf250(2007)", "250f", "crf250", 19.0f, 8000, 13500, true},
    {"kx250f(2007)", "250f", "kx250f", 19.6f, 8000, 13500, true},
    {"rmz250(2007)", "250f", "rmz250", 19.9f, 8000, 13500, true},
    {"yz250f(2007)", "250f", "yz250f", 18.3f, 8000, 13500, true},
    {"yz250f_se(2006)", "250f", "yz250f", 18.3f, 8000, 13500, true},
    {"rs50cr", "50", "cr125", 4.31f, 9500, 13500, false},
    {"rs50kx", "50", "kx125", 4.31f, 9500, 13500, false},
    {"rs50rm", "50", "rm125", 4.31f, 9500, 13500, false},
    {"rs50yz", "50", "yz125", 4.31f, 9500, 13500, false},
};
// A model added to only one of the two tables stops the build here, before the loop over
// BikeInfoCount could read past the end of Models.
static_assert(sizeof Models / sizeof Models[0] == BikeInfoCount);

} // namespace

TEST(BikeInfoTableTest, FindIsExactAndCaseSensitive)
{
    // Comparing pointers shows that the record found is the table's own entry; kx250f(2009) is row
    // 12 counted from 0.
    EXPECT_EQ(BikeInfoFind("kx250f(2009)"), BikeInfoTable[12]);
    EXPECT_EQ(BikeInfoFind("rs50yz"), BikeInfoTable[32]);
    EXPECT_EQ(BikeInfoFind("KX250F(2009)"), nullptr);
    EXPECT_EQ(BikeInfoFind("kx250f"), nullptr);
    EXPECT_EQ(BikeInfoFind(""), nullptr);
    EXPECT_EQ(BikeInfoFind(nullptr), nullptr);
}

TEST(BikeInfoTableTest, ResolutionFallsBackWithAMessage)
{
    const struct {
        const char* requested;
        const char* chosen;
        bool message;
    } cases[] = {
        {"kx250f(2009)", "kx250f(2009)", false},
        {"rs50rm", "rs50rm", false},
        {"kx250f(2010)", "kx250f(2009)", true},
        {"cr125-custom", "cr125", true},
        {"", "kx250f(2009)", true},
        {"yz125(2003)", "cr125", true},  // the first name holding "125", not the closest
        {"a very long bike name that goes on", "kx250f(2009)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        // The head is taken afresh for each case, because every fallback message before it has
        // moved the ring on.
        int head = ConsoleRing.head;
        const BikeInfo* info = BikeInfoResolve(c.requested);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name, c.chosen);
        if (!c.message) {
            EXPECT_EQ(ConsoleRing.head, head);
            continue;
        }
        // Exactly one line may be added. The modulo covers a message that lands in the last slot
        // and sends the head back to 0.
        ASSERT_EQ(ConsoleRing.head, (head + 1) % ConsoleRingLines);
        // The message quotes at most 20 characters of the request: the long name in the last case
        // appears as "a very long bike nam".
        std::string expected = "bike info for '" + std::string(c.requested).substr(0, 20) + "' not found using '" +
                               c.chosen + "' instead";
        EXPECT_STREQ(NewestConsoleLine(), expected.c_str());
    }
    // Null is tried outside the loop, since building the expected message from a null pointer with
    // std::string would be undefined.
    EXPECT_STREQ(BikeInfoResolve(nullptr)->name, "kx250f(2009)");
}

// The four-stroke classes are the ones whose name ends in "f".
TEST(BikeInfoTableTest, TwoStrokesByClass)
{
    int twoStrokes = 0;
    // The table ends with a null pointer, which stops the loop without a count.
    for (int k = 0; BikeInfoTable[k]; k++) {
        const BikeInfo* info = BikeInfoTable[k];
        bool fourStrokeClass = info->engineClass[strlen(info->engineClass) - 1] == 'f';
        EXPECT_EQ(BikeInfoTwoStroke(info), !fourStrokeClass) << info->name;
        twoStrokes += BikeInfoTwoStroke(info);
    }
    // Without this the loop would also pass on an empty table, or on one where no model is a
    // two-stroke.
    EXPECT_GT(twoStrokes, 0);
}

TEST(BikeInfoTableTest, CurveLookupInterpolatesAndClamps)
{
    // With 500 rpm per entry, 1250 lies halfway between entries 2 and 3, so the closed curve gives
    // (1 + 0) / 2 = 0.5. At 13750 the open curve gives (13.58 + 0) / 2 = 6.79. Below 0 the first
    // entry holds, above 24500 the last one (entry 49), and NaN must also give the first entry
    // instead of a wild index.
    const BikeInfo* kx = BikeInfoFind("kx250f(2009)");
    ASSERT_NE(kx, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float rpm;
        float open;
        float closed;
    } cases[] = {
        {0, 5, 2},
        {-300, 5, 2},
        {250, 5, 2},
        {1250, 5, 0.5f},
        {8000, 19.79f, -7},
        {13750, 6.79f, -12.5f},
        {14000, 0, -13},
        {24500, -23.5f, -23},
        {24600, -23.5f, -23},
        {1e9f, -23.5f, -23},
        {inf, -23.5f, -23},
        {-inf, 5, 2},
        {nan, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rpm);
        EXPECT_NEAR(BikeCurveLookup(kx->EngineTorqueOpen, c.rpm), c.open, 1e-5f);
        EXPECT_NEAR(BikeCurveLookup(kx->EngineTorqueClosed, c.rpm), c.closed, 1e-5f);
    }
    // At the rev limit the result must be exactly 0, with no rounding left over from
    // interpolation; the tolerance above would let a small torque through.
    EXPECT_EQ(BikeCurveLookup(kx->EngineTorqueOpen, 14000), 0.0f);
}

TEST(BikeInfoTableTest, EveryRecordMatchesTheModelTable)
{
    // The null after the last record is what loops without a count rely on.
    ASSERT_EQ(BikeInfoTable[BikeInfoCount], nullptr);
    std::set<std::string> names;
    for (int m = 0; m < BikeInfoCount; m++) {
        const BikeInfo* b = BikeInfoTable[m];
        const ModelRow& row = Models[m];
        ASSERT_NE(b, nullptr);
        SCOPED_TRACE(b->name);
        EXPECT_STREQ(b->name, row.name);
        EXPECT_STREQ(b->engineClass, row.engineClass);
        // The insertion fails on a repeated name. Lookup by name could only ever return one of two
        // such records.
        EXPECT_TRUE(names.insert(b->name).second) << "duplicate name";
        EXPECT_EQ(b->frameModel, "@" + std::string(row.stem) + "_frame.kw");
        EXPECT_EQ(b->frontPlateModel, "@" + std::string(row.stem) + "_front_plate.kw");

        // Full throttle: the peak at its rpm, 0 or less from the rev limit on.
        const float* open = b->EngineTorqueOpen;
        int best = 0, firstDown = -1;
        for (int k = 0; k < BikeCurveEntries; k++) {
            // The strict comparison keeps the first entry of a tied peak. For the kx250f(2009) the
            // best entry is 16, and 16 * 500 = 8000 rpm.
            if (open[k] > open[best])
                best = k;
            if (firstDown < 0 && open[k] <= 0)
                firstDown = k;
        }
        EXPECT_EQ(open[best], row.peak);
        EXPECT_EQ(best * 500, row.peakRpm);
        // A curve that never falls to 0 leaves firstDown at -1, which gives -500 and fails here.
        EXPECT_EQ(firstDown * 500, row.limitRpm);
        // The limit entry itself may be exactly 0, but everything after it must be negative, so
        // torque cannot return above the limit.
        for (int k = firstDown + 1; k < BikeCurveEntries; k++)
            EXPECT_LT(open[k], 0.0f) << k;

        // Closed throttle: idle torque, then engine braking that only grows.
        const float* closed = b->EngineTorqueClosed;
        EXPECT_EQ(closed[0], 2.0f);
        EXPECT_EQ(closed[1], 2.0f);
        EXPECT_EQ(closed[2], 1.0f);
        EXPECT_EQ(closed[3], 0.0f);
        EXPECT_LT(closed[4], 0.0f);
        // Equal neighbours are allowed because the braking can move in steps: the kx250f(2009)
        // reads -1, -1, -2, -2 from entry 4. The check after the loop rejects a curve that stays
        // flat all the way.
        for (int k = 5; k < BikeCurveEntries; k++)
            EXPECT_LE(closed[k], closed[k - 1]) << k;
        EXPECT_LT(closed[BikeCurveEntries - 1], closed[4]);

        // Gearing: 5-speed models lack gear 5; ratios fall gear by gear.
        int gears = row.fiveSpeed ? 5 : 6;
        if (row.fiveSpeed) {
            EXPECT_EQ(b->gearRatios[5], -1.0f);
        }
        // The loop ends at the last real gear, so the -1 marker is not compared. Falling ratios
        // with a positive last one make all of them positive.
        for (int g = 1; g < gears; g++)
            EXPECT_LT(b->gearRatios[g], b->gearRatios[g - 1]) << g;
        EXPECT_GT(b->gearRatios[gears - 1], 0.0f);
    }
}

TEST(BikeInfoTableTest, OnlyTheNamedModelsShareCurves)
{
    // Both curves must match; a pair with only the open or only the closed one in common does not
    // count.
    auto shares = [](const char* a, const char* b) {
        const BikeInfo* x = BikeInfoFind(a);
        const BikeInfo* y = BikeInfoFind(b);
        return SameCurve(x->EngineTorqueOpen, y->EngineTorqueOpen) &&
               SameCurve(x->EngineTorqueClosed, y->EngineTorqueClosed);
    };
    EXPECT_TRUE(shares("rs50cr", "rs50kx"));
    EXPECT_TRUE(shares("rs50cr", "rs50rm"));
    EXPECT_TRUE(shares("rs50cr", "rs50yz"));
    EXPECT_TRUE(shares("yz250f(2007)", "yz250f_se(2006)"));
    int sharedPairs = 0;
    for (int a = 0; a < BikeInfoCount; a++)
        for (int b = a + 1; b < BikeInfoCount; b++)
            sharedPairs += shares(BikeInfoTable[a]->name, BikeInfoTable[b]->name);
    // Four 50s form 4 * 3 / 2 = 6 pairs. Counting over all pairs catches a curve copied to another
    // model by mistake.
    EXPECT_EQ(sharedPairs, 6 + 1);  // the four 50s pairwise, and the two yz250f

    // The kx250f(2009) curves are the measured ones.
    const BikeInfo* kx = BikeInfoFind("kx250f(2009)");
    const float open[] = {5, 5, 5, 5, 5, 6.5f, 8.1f, 9.7f, 11.3f, 12.9f, 14.54f, 13.72f, 16.03f, 17.62f, 18.9f,
                          19.62f, 19.79f, 19.55f, 19.28f, 18.89f, 18.52f, 18.04f, 17.24f, 16.68f, 16.16f,
                          15.49f, 14.61f, 13.58f, 0};
    for (int k = 0; k < (int)(sizeof open / sizeof open[0]); k++)
        EXPECT_EQ(kx->EngineTorqueOpen[k], open[k]) << k;
    // Past the limit the torque starts at -13.5 and drops 0.5 per entry, reaching -23.5 at entry
    // 49. Halves are exact in a float, so equality is fair.
    for (int k = 29; k < BikeCurveEntries; k++)
        EXPECT_EQ(kx->EngineTorqueOpen[k], -13.5f - 0.5f * (float)(k - 29)) << k;
    // The integer division makes the value step every second entry: entry 27 gives -(25 / 2) =
    // -12, entry 28 gives -13. Entries 0 to 3 are checked for every model in the table test.
    for (int k = 4; k < BikeCurveEntries; k++)
        EXPECT_EQ(kx->EngineTorqueClosed[k], -(float)((k - 2) / 2)) << k;
}

TEST(BikeInfoTableTest, FallbackModelGeometryAndMasses)
{
    const BikeInfo* b = BikeInfoFind("kx250f(2009)");
    // Fork and swingarm masses are per side and count twice. Under the tests' gravity of 32 this
    // total weighs 405.96, the figure the riding test expects.
    float total = b->frameMass + 2 * b->forkMass + 2 * b->swingarmMass + b->frontRimMass + b->frontHubMass +
                  b->rearRimMass + b->rearHubMass + b->riderMass;
    EXPECT_NEAR(total, 12.68625f, 1e-5f);

    // Written as float divisions so that both sides round alike and can be compared exactly; a
    // shortened decimal could miss by one bit.
    EXPECT_EQ(b->frontRimRadius, 5.0f / 6.0f);
    EXPECT_EQ(b->frontTyreRadius, 1.0f / 3.0f);
    EXPECT_EQ(b->frameBox[1], 5.0f / 3.0f);
    EXPECT_EQ(b->forkAirGapRange[0], 5.0f / 12.0f);
    EXPECT_EQ(b->shockLeverageExtended, 8.0f / 13.0f);
    EXPECT_EQ(b->riderSlideRange[0], -2.0f / 3.0f);
    EXPECT_EQ(b->countershaftSprocket, 13.0f);
    EXPECT_EQ(b->rearSprocket, 48.0f);
    // Rider geometry to the nearest float.
    EXPECT_EQ(b->neckPoint[2], -0.94336945f);
    EXPECT_EQ(b->leftShoulder[1], 0.5803751f);
    EXPECT_EQ(b->rightShoulder[2], -0.65451413f);
    EXPECT_EQ(b->leftHip[1], -0.57088673f);
    EXPECT_EQ(b->rightHip[2], 0.67060673f);
    EXPECT_EQ(b->riderReferencePoints, RiderReferencePoints);
    EXPECT_EQ(RiderReferencePoints[4][1], -2.208f);

    EXPECT_STREQ(b->defaultBikeTexture, "@kx250f.png");
    EXPECT_STREQ(b->frameShape, "@generic_frame.shp");
    EXPECT_STREQ(b->riderPlateModel, "@rider_plate.kw");
    // The special model has its own texture but borrows the swingarm of the plain yz250f, so its
    // file names cannot all be derived from its own name.
    EXPECT_STREQ(BikeInfoFind("yz250f_se(2006)")->defaultBikeTexture, "@yz250f_se.png");
    EXPECT_STREQ(BikeInfoFind("yz250f_se(2006)")->swingarmModel, "@yz250f_swingarm.kw");
    EXPECT_STREQ(BikeInfoFind("rs50kx")->defaultBikeTexture, "@kx125.png");
}
