// The 33 built-in bike models, made at compile time from a row per model,
// a row per engine class and the values every model shares.
#include "bike/bike_info.h"

#include "bike/bike_curves.h"
#include "common/console.h"

#include <array>
#include <cmath>
#include <cstring>

// Expands compact rows into complete BikeInfo records while compiling, then serves them by name.
// Each model row picks a class row by enum index, and BikeInfoMake merges the two with literals
// common to all bikes and a pair of torque curves. BikeInfoMakeAll does this for the whole row
// array, and BikeInfoTable publishes the addresses in row order with a closing null, which the
// name searches use as their stop. The records are constant, so callers can keep the pointers for
// the whole run. BikeCurveLookup reads the torque curves stored in a record.
const float RiderReferencePoints[RiderReferencePointCount][3] = {
    {-1.456f, 0.875f, 0.01f}, {1.456f, 0.875f, 0.01f},   // forearms
    {-0.556f, 0.875f, 0.01f}, {0.556f, 0.875f, 0.01f},   // upper arms
    {-0.269f, -2.208f, 0.01f}, {0.269f, -2.208f, 0.01f}, // shins
    {-0.269f, -0.88f, 0.01f}, {0.269f, -0.88f, 0.01f},   // thighs
    {0.0f, -0.88f, 0.01f},                               // torso
};

namespace {

// Rows are filled by position, so moving a field here means moving its value in every row of
// BikeClassRows. The spring pairs become the ranges for setting 0 and setting 100.
struct BikeClassRow {
    const char* name;
    bool twoStroke;
    // Goes only into made curves; a model with measured curves ignores it.
    float brakingPerStep;
    float frameMass;
    float forkMass;
    float swingarmMass;
    float riderMass;
    float forkSpring[2];
    float shockSpring[2];
    float forkRebound;
    float shockRebound;
};

// The enumerators index BikeClassRows directly, so both must keep the same order.
enum BikeClassIndex { Class450f, Class250, Class250f, Class125, Class50 };

// The names must stay distinct: BikeInfoTwoStroke finds its way back to a row by comparing the
// whole name, which keeps "250" apart from "250f".
constexpr BikeClassRow BikeClassRows[] = {
    {"450f", false, 0.65f, 4.735f, 0.703125f, 0.5025f, 5.46875f, {376.303f, 913.878f}, {2486.29f, 5174.16f}, 32, 650},
    {"250", true, 0.35f, 4.365625f, 0.75375f, 0.589375f, 5.46875f, {322.545f, 860.12f}, {2083.10f, 4770.98f}, 30, 600},
    {"250f", false, 0.5f, 4.24f, 0.703125f, 0.504375f, 4.6875f, {335.984f, 873.56f}, {2217.50f, 4905.37f}, 30, 600},
    {"125", true, 0.25f, 3.65375f, 0.7396875f, 0.541875f, 4.6875f, {322.545f, 860.12f}, {1814.32f, 4502.19f}, 30, 600},
    {"50", true, 0.08f, 3.34125f, 0.7396875f, 0.541875f, 4.6875f, {309.106f, 846.681f}, {1814.32f, 4502.19f}, 30, 600},
};

// The asset names of each model follow its stem.
struct BikeStemNames {
    const char* frame;
    const char* forkUpper;
    const char* forkLower;
    const char* swingarm;
    const char* sidePlates;
    const char* frontPlate;
    const char* texture;
};

// Builds the names by joining adjacent string literals, so the stem must be a literal, not a
// variable. "crf450" gives "@crf450_frame.kw", "@crf450_fork_upper.kw" and so on. The texture is
// separate so that one set of models can wear another paint.
#define BIKE_STEM(stem, texture)                                                                  \
    BikeStemNames{"@" stem "_frame.kw", "@" stem "_fork_upper.kw", "@" stem "_fork_lower.kw",    \
                  "@" stem "_swingarm.kw", "@" stem "_side_plates.kw", "@" stem "_front_plate.kw", \
                  texture}
#define BIKE_STEM_OWN(stem) BIKE_STEM(stem, "@" stem ".png")

// Also filled by position, and the macros below each supply a run of neighbouring fields: the 250f
// ones and RS50 cover engineClass to ratios, the ENGINE ones inertia to highest. A field added or
// moved inside such a run must be changed in the macros too.
struct BikeModelRow {
    const char* name;
    BikeClassIndex engineClass;
    BikeStemNames stem;
    float primary;
    float countershaft;
    float rear;
    float ratios[BikeGearCount];
    float inertia;
    float clutchStiffness;
    float clutchDamping;
    float downShift;
    float upShift;
    float highest;
    // This and the curve fields below it, up to the pointer, are not read when measured is set,
    // which is why kx250f(2009) can leave lowEnd and fallEnd at 0.
    float peak;  // full-throttle peak torque at peakRpm
    int peakRpm;
    int limitRpm;
    float lowEnd;   // curve character, see bike_curves.h
    float fallEnd;
    const BikeCurvePair* measured;  // measured curves instead of made ones
};

// The -1 marks a missing sixth gear. The drivetrain steps down past such entries: an automatic
// upshift from gear 4 asks for 5, finds -1 and stays in 4.
constexpr float Ratios450a[] = {1.8f, 1.4706f, 1.2353f, 1.05f, 0.9091f, -1};
constexpr float Ratios250f[] = {2.1429f, 1.75f, 1.45f, 1.2273f, 1.0417f, -1};
constexpr float RatiosKx250f[] = {2.1429f, 1.7857f, 1.4444f, 1.2f, 1.0526f, -1};
constexpr float RatiosRmz250[] = {2.1538f, 1.7647f, 1.4706f, 1.2381f, 1.0909f, -1};
constexpr float Ratios50[] = {3.0909f, 2, 1.5f, 1.2f, 1.0455f, 0.9565f};

// An array member cannot be initialised from another array, so the six elements are spelled out.
#define BIKE_RATIOS(r) {r[0], r[1], r[2], r[3], r[4], r[5]}

// Gearing and engine of the four-stroke 250s, the same in every year.
#define CRF250 Class250f, BIKE_STEM_OWN("crf250"), 3.1667f, 13, 51, BIKE_RATIOS(Ratios250f)
#define KX250F Class250f, BIKE_STEM_OWN("kx250f"), 3.35f, 13, 48, BIKE_RATIOS(RatiosKx250f)
#define RMZ250 Class250f, BIKE_STEM_OWN("rmz250"), 3.2105f, 13, 48, BIKE_RATIOS(RatiosRmz250)
#define YZ250F Class250f, BIKE_STEM_OWN("yz250f"), 3.3529f, 13, 48, BIKE_RATIOS(Ratios250f)
// In order: inertia, clutch stiffness, clutch damping, downshift, upshift and highest rpm. The
// shift points need a gap wider than the drop between gears, or the gearbox hunts. On
// crf450(2011), shifting up from 1.8 to 1.4706 at 10500 rpm lands near 8580, well above the 6000
// downshift.
#define ENGINE_450 0.0088501f, 7500, 0.75f, 6000, 10500, 12000
#define ENGINE_250 0.0068359f, 7500, 0.75f, 6000, 9000, 10500
#define ENGINE_250F 0.0048828f, 7500, 0.75f, 8000, 12500, 13250
#define ENGINE_125(highest) 0.0048828f, 7500, 0.75f, 9400, 12000, highest
#define ENGINE_50(highest) 0.0011936f, 1200, 1, 9400, 12000, highest
#define RS50(stem) Class50, BIKE_STEM_OWN(stem), 3.7143f, 12, 55, BIKE_RATIOS(Ratios50)

// Row order is table order, and BikeInfoResolve takes the first match, so reordering can change
// its fallback. The row count must equal BikeInfoCount: extra rows do not compile, while absent
// ones would be zero-filled with a null name, which strcmp must not be given.
constexpr BikeModelRow BikeModelRows[BikeInfoCount] = {
    {"crf450(2011)", Class450f, BIKE_STEM_OWN("crf450"), 2.7391f, 13, 48, BIKE_RATIOS(Ratios450a), ENGINE_450, 34.6f, 6500, 12000, 0.40f, 0.66f, nullptr},
    {"kx450f(2011)", Class450f, BIKE_STEM_OWN("kx450f"), 2.7273f, 13, 50, {1.75f, 1.4118f, 1.1875f, 1, 0.875f, -1}, ENGINE_450, 35.8f, 6500, 12000, 0.42f, 0.64f, nullptr},
    {"rmz450(2011)", Class450f, BIKE_STEM_OWN("rmz450"), 2.625f, 13, 50, BIKE_RATIOS(Ratios450a), ENGINE_450, 36.1f, 7000, 12000, 0.38f, 0.68f, nullptr},
    {"yz450f(2011)", Class450f, BIKE_STEM_OWN("yz450f"), 2.6522f, 13, 48, {1.9286f, 1.5333f, 1.2778f, 1.0909f, 0.9524f, -1}, ENGINE_450, 33, 7000, 12000, 0.41f, 0.62f, nullptr},
    {"450sxf(2011)", Class450f, BIKE_STEM_OWN("450sxf"), 2.5517f, 14, 52, {2.125f, 1.6316f, 1.3f, 1.087f, 0.9231f, -1}, ENGINE_450, 35.4f, 7500, 12500, 0.37f, 0.70f, nullptr},
    {"350sxf(2011)", Class450f, BIKE_STEM_OWN("350sxf"), 3.0417f, 14, 50, {2, 1.625f, 1.3333f, 1.1429f, 0.9545f, -1}, 0.0068359f, 7500, 0.75f, 6000, 10500, 12000, 27.7f, 8000, 12000, 0.30f, 0.72f, nullptr},
    {"250sx(2012)", Class250, BIKE_STEM_OWN("250sx"), 2.7692f, 13, 48, {2, 1.6f, 1.3333f, 1.1429f, 0.9545f, -1}, ENGINE_250, 32.58f, 8000, 10500, 0.22f, 0.50f, nullptr},
    {"cr250(2007)", Class250, BIKE_STEM_OWN("cr250"), 3, 13, 49, {1.8f, 1.4706f, 1.2105f, 1, 0.8696f, -1}, ENGINE_250, 32.84f, 7500, 10500, 0.20f, 0.48f, nullptr},
    {"kx250(2006)", Class250, BIKE_STEM_OWN("kx250"), 3, 13, 51, {1.8f, 1.4375f, 1.1765f, 1, 0.8696f, -1}, ENGINE_250, 32.07f, 7500, 10500, 0.21f, 0.52f, nullptr},
    {"rm250(2008)", Class250, BIKE_STEM_OWN("rm250"), 3, 13, 50, {1.8f, 1.4706f, 1.2105f, 1, 0.8696f, -1}, ENGINE_250, 31.51f, 7500, 10500, 0.19f, 0.47f, nullptr},
    {"yz250(2012)", Class250, BIKE_STEM_OWN("yz250"), 3, 14, 50, {1.9286f, 1.5333f, 1.2778f, 1.0909f, 0.9524f, -1}, ENGINE_250, 29.9f, 7500, 10500, 0.23f, 0.53f, nullptr},
    {"crf250(2009)", CRF250, ENGINE_250F, 20.39f, 8500, 14000, 0.27f, 0.68f, nullptr},
    {"kx250f(2009)", KX250F, ENGINE_250F, 19.79f, 8000, 14000, 0, 0, &Kx250f2009Curves},
    {"rmz250(2009)", RMZ250, ENGINE_250F, 20.24f, 8500, 14000, 0.26f, 0.69f, nullptr},
    {"yz250f(2009)", YZ250F, ENGINE_250F, 20.07f, 8500, 14000, 0.28f, 0.66f, nullptr},
    {"crf250(2008)", CRF250, ENGINE_250F, 19.1f, 9500, 13500, 0.26f, 0.67f, nullptr},
    {"kx250f(2008)", KX250F, ENGINE_250F, 19, 8500, 13500, 0.25f, 0.70f, nullptr},
    {"rmz250(2008)", RMZ250, ENGINE_250F, 19.3f, 8500, 13500, 0.27f, 0.66f, nullptr},
    {"yz250f(2008)", YZ250F, ENGINE_250F, 19, 8500, 13500, 0.28f, 0.68f, nullptr},
    {"cr125", Class125, BIKE_STEM_OWN("cr125"), 3.15f, 13, 52, {2.3571f, 1.8667f, 1.5789f, 1.2941f, 1.1333f, -1}, ENGINE_125(12750), 15.97f, 10000, 13000, 0.18f, 0.50f, nullptr},
    {"kx125", Class125, BIKE_STEM_OWN("kx125"), 3.2f, 13, 51, {2.3846f, 1.8571f, 1.5294f, 1.2941f, 1.125f, 1}, ENGINE_125(12750), 16.81f, 9500, 13000, 0.19f, 0.48f, nullptr},
    {"rm125", Class125, BIKE_STEM_OWN("rm125"), 3.3684f, 12, 50, {2.0714f, 1.6875f, 1.4444f, 1.2f, 1.0526f, 0.95f}, ENGINE_125(13750), 16.51f, 10500, 14000, 0.17f, 0.52f, nullptr},
    {"yz125", Class125, BIKE_STEM_OWN("yz125"), 3.3684f, 13, 48, {2.3846f, 1.9333f, 1.5882f, 1.3529f, 1.2f, 1.0952f}, ENGINE_125(12750), 15.86f, 10000, 13000, 0.20f, 0.49f, nullptr},
    {"125sx", Class125, BIKE_STEM_OWN("125sx"), 3.0435f, 13, 50, {2.4615f, 2, 1.6471f, 1.4f, 1.2105f, 1.0909f}, ENGINE_125(12750), 17.41f, 10500, 13000, 0.18f, 0.47f, nullptr},
    {"crf250(2007)", CRF250, ENGINE_250F, 19, 8000, 13500, 0.26f, 0.68f, nullptr},
    {"kx250f(2007)", KX250F, ENGINE_250F, 19.6f, 8000, 13500, 0.25f, 0.67f, nullptr},
    {"rmz250(2007)", RMZ250, ENGINE_250F, 19.9f, 8000, 13500, 0.27f, 0.69f, nullptr},
    // The 2006 SE shares the 2007 engine and models, with its own paint.
    {"yz250f(2007)", YZ250F, ENGINE_250F, 18.3f, 8000, 13500, 0.28f, 0.65f, nullptr},
    {"yz250f_se(2006)", Class250f, BIKE_STEM("yz250f", "@yz250f_se.png"), 3.3529f, 13, 48, BIKE_RATIOS(Ratios250f), ENGINE_250F, 18.3f, 8000, 13500, 0.28f, 0.65f, nullptr},
    // The four 50s share one engine and dress as the 125s.
    {"rs50cr", RS50("cr125"), ENGINE_50(12750), 4.31f, 9500, 13500, 0.5f, 0.55f, nullptr},
    {"rs50kx", RS50("kx125"), ENGINE_50(12750), 4.31f, 9500, 13500, 0.5f, 0.55f, nullptr},
    {"rs50rm", RS50("rm125"), ENGINE_50(13750), 4.31f, 9500, 13500, 0.5f, 0.55f, nullptr},
    {"rs50yz", RS50("yz125"), ENGINE_50(12750), 4.31f, 9500, 13500, 0.5f, 0.55f, nullptr},
};

// N is deduced from both arrays, so copying between different lengths does not compile.
template <int N> constexpr void BikeCopy(float (&to)[N], const float (&from)[N])
{
    for (int k = 0; k < N; k++)
        to[k] = from[k];
}

// Stands in for assigning a braced list to an array, which the language does not allow. Too many
// values fail to compile, but too few are silently filled up with zeros.
template <int N> constexpr void BikeSet(float (&to)[N], std::array<float, N> from)
{
    for (int k = 0; k < N; k++)
        to[k] = from[(size_t)k];
}

// Runs during compilation, so everything it calls, BikeCurvesMake included, must be constexpr. The
// record starts zeroed, so a field added to BikeInfo but not set here reads as 0 or null.
constexpr BikeInfo BikeInfoMake(const BikeModelRow& m)
{
    const BikeClassRow& c = BikeClassRows[m.engineClass];
    BikeInfo b{};
    b.name = m.name;
    b.engineClass = c.name;

    BikeSet<3>(b.frontWheelCentre, {0, 1.09f, 1.11f});
    // Rim circle plus piece radius gives the outer radius: 5/6 + 1/3 = 7/6 ft (14 in) in front,
    // 3/4 + 1/3 = 13/12 ft (13 in) behind.
    b.frontRimRadius = 5.0f / 6.0f;
    b.frontTyreRadius = 1.0f / 3.0f;
    b.frontRimMass = 0.40625f;
    b.frontHubRadius = 0.5f;
    b.frontHubMass = 0.15625f;
    BikeSet<3>(b.rearWheelCentre, {0, 1.04f, 6.0f});
    b.rearRimRadius = 0.75f;
    b.rearTyreRadius = 1.0f / 3.0f;
    b.rearRimMass = 0.46875f;
    b.rearHubRadius = 0.5f;
    b.rearHubMass = 0.3125f;

    BikeSet<3>(b.framePosition, {0, 1.98f, 3.6f});
    b.frameMass = c.frameMass;
    BikeSet<3>(b.frameBox, {5.0f / 6.0f, 5.0f / 3.0f, 5.0f / 3.0f});
    BikeSet<3>(b.steeringHead, {0, 2.9f, 2.16f});
    BikeSet<3>(b.swingarmPosition, {0, 1.34f, 4.99f});
    BikeSet<3>(b.swingarmPivot, {0, 1.58f, 4.17f});
    // Together with steeringHead this sets the steering axis: (0, 2.9 - 1.77, 2.16 - 1.59) = (0,
    // 1.13, 0.57), leaning back about 27 degrees from vertical. Moving either point alone changes
    // that angle.
    BikeSet<3>(b.forkLowerPosition, {0, 1.77f, 1.59f});

    b.forkLegSpacing = 5.0f / 6.0f;
    b.forkLegLength = 3.0f;
    b.forkMass = c.forkMass;
    BikeCopy(b.forkSpringRange, c.forkSpring);
    BikeSet<2>(b.forkPreloadRange, {0, 1.0f / 12.0f});
    // Runs downwards, from 5 inches to 3, so the first entry must not be taken for the minimum.
    BikeSet<2>(b.forkAirGapRange, {5.0f / 12.0f, 0.25f});
    b.forkCompressionDampingBase = 60;
    b.forkReboundDampingBase = c.forkRebound;
    b.forkTravel = 1.0f;
    b.swingarmMass = c.swingarmMass;
    BikeCopy(b.shockSpringRange, c.shockSpring);
    BikeSet<2>(b.shockPreloadRange, {0, 0.0275f});
    b.shockCompressionDampingBase = 800;
    b.shockReboundDampingBase = c.shockRebound;
    b.swingarmTravel = 0.55f;
    // Both ends are equal, so interpolating between them gives 8/13 throughout.
    b.shockLeverageExtended = 8.0f / 13.0f;
    b.shockLeverageCompressed = 8.0f / 13.0f;

    b.primaryReduction = m.primary;
    b.countershaftSprocket = m.countershaft;
    b.rearSprocket = m.rear;
    BikeCopy(b.gearRatios, m.ratios);
    b.engineInertia = m.inertia;
    b.clutchStiffness = m.clutchStiffness;
    b.clutchDamping = m.clutchDamping;
    // Measured curves replace the made ones entirely. The braced list is positional: two class
    // values first, then the model's five.
    const BikeCurvePair curves = m.measured ? *m.measured
                                            : BikeCurvesMake({c.twoStroke, c.brakingPerStep, m.peak, m.peakRpm,
                                                              m.limitRpm, m.lowEnd, m.fallEnd});
    BikeCopy(b.EngineTorqueClosed, curves.closed);
    BikeCopy(b.EngineTorqueOpen, curves.open);
    b.downShiftRpm = m.downShift;
    b.upShiftRpm = m.upShift;
    b.highestRpm = m.highest;

    // Points up and backwards and is not a unit vector: its length is about 0.118. Normalise it
    // before measuring distances along it.
    BikeSet<3>(b.riderSlideAxis, {0, 1.0f / 12.0f, 1.0f / 12.0f});
    BikeSet<3>(b.riderStartPosition, {0, 4.5f, 4.12f});
    BikeSet<2>(b.riderSlideRange, {-2.0f / 3.0f, 0.5f});
    b.riderMass = c.riderMass;

    b.frameModel = m.stem.frame;
    b.frameShape = "@generic_frame.shp";
    b.defaultBikeTexture = m.stem.texture;
    b.forkUpperModel = m.stem.forkUpper;
    b.forkUpperShape = "@generic_fork_upper.shp";
    b.forkLowerModel = m.stem.forkLower;
    b.forkLowerShape = "@generic_fork_lower.shp";
    b.swingarmModel = m.stem.swingarm;
    b.swingarmShape = "@generic_swingarm.shp";
    b.frontWheelModel = "@front_wheel.kw";
    b.frontWheelShape = "@front_wheel.shp";
    b.rearWheelModel = "@rear_wheel.kw";
    b.rearWheelShape = "@rear_wheel.shp";
    b.defaultWheelsTexture = "@wheels.png";
    b.helmetModel = "@rider_head.kw";
    b.defaultHelmetTexture = "@rider_head.png";
    b.riderBodyModel = "@rider_body.kw";
    b.riderFirstPersonModel = "@rider_body_fp.kw";
    b.riderShape = "@generic_rider.shp";
    b.defaultRidingGearTexture = "@rider_body.png";
    b.sidePlatesModel = m.stem.sidePlates;
    b.frontPlateModel = m.stem.frontPlate;
    b.riderPlateModel = "@rider_plate.kw";

    BikeSet<3>(b.neckPoint, {0, 0.808383f, -0.94336945f});
    BikeSet<3>(b.leftShoulder, {-0.556f, 0.5803751f, -0.65451413f});
    BikeSet<3>(b.rightShoulder, {0.556f, 0.5803751f, -0.65451413f});
    BikeSet<3>(b.leftHip, {-0.269f, -0.57088673f, 0.67060673f});
    BikeSet<3>(b.rightHip, {0.269f, -0.57088673f, 0.67060673f});
    BikeSet<3>(b.leftGrip, {-1.097f, 1.145f, 0.753f});
    BikeSet<3>(b.rightGrip, {1.097f, 1.145f, 0.753f});
    BikeSet<3>(b.leftPeg, {-0.6f, -0.557f, 0.584f});
    BikeSet<3>(b.rightPeg, {0.6f, -0.557f, 0.584f});
    // Limb lengths must agree with RiderReferencePoints. The forearm point lies 1.456 - 0.556 =
    // 0.9 out from the upper arm's, and the shin point 2.208 - 0.88 = 1.328 below the thigh's.
    b.upperArmLength = 0.9f;
    b.forearmLength = 1.15f;
    b.thighLength = 1.328f;
    b.shinLength = 1.701f;
    // All records point at the one array; nothing is copied.
    b.riderReferencePoints = RiderReferencePoints;
    return b;
}

// Returns a std::array because a function cannot return a built-in array.
constexpr std::array<BikeInfo, BikeInfoCount> BikeInfoMakeAll()
{
    std::array<BikeInfo, BikeInfoCount> all{};
    for (int k = 0; k < BikeInfoCount; k++)
        all[(size_t)k] = BikeInfoMake(BikeModelRows[k]);
    return all;
}

// Being constexpr, this forces the whole build to happen in the compiler, so a bad index in a row
// stops compilation instead of failing at run time.
constexpr std::array<BikeInfo, BikeInfoCount> BikeInfoRecords = BikeInfoMakeAll();

} // namespace

// Written out by hand, so raising BikeInfoCount needs a new entry here as well. A forgotten one
// becomes null and ends the searches early, hiding the models after it.
const BikeInfo* const BikeInfoTable[BikeInfoCount + 1] = {
    &BikeInfoRecords[0], &BikeInfoRecords[1], &BikeInfoRecords[2], &BikeInfoRecords[3], &BikeInfoRecords[4],
    &BikeInfoRecords[5], &BikeInfoRecords[6], &BikeInfoRecords[7], &BikeInfoRecords[8], &BikeInfoRecords[9],
    &BikeInfoRecords[10], &BikeInfoRecords[11], &BikeInfoRecords[12], &BikeInfoRecords[13],
    &BikeInfoRecords[14], &BikeInfoRecords[15], &BikeInfoRecords[16], &BikeInfoRecords[17],
    &BikeInfoRecords[18], &BikeInfoRecords[19], &BikeInfoRecords[20], &BikeInfoRecords[21],
    &BikeInfoRecords[22], &BikeInfoRecords[23], &BikeInfoRecords[24], &BikeInfoRecords[25],
    &BikeInfoRecords[26], &BikeInfoRecords[27], &BikeInfoRecords[28], &BikeInfoRecords[29],
    &BikeInfoRecords[30], &BikeInfoRecords[31], &BikeInfoRecords[32], nullptr,
};

// Compares the whole key, year included, so "kx250f" alone does not find "kx250f(2009)". If a name
// occurred twice, the earlier entry would win.
const BikeInfo* BikeInfoFind(const char* name)
{
    if (!name)
        return nullptr;
    for (int k = 0; BikeInfoTable[k]; k++)
        if (strcmp(BikeInfoTable[k]->name, name) == 0)
            return BikeInfoTable[k];
    return nullptr;
}

// Tries the exact name, then falls back by engine size. "cr125(2005)" becomes cr125.
// "yz450f(2020)" has no "125", so it looks for "250f" and gets kx250f(2009); crf250(2009) comes
// earlier but does not contain that sequence.
const BikeInfo* BikeInfoResolve(const char* name)
{
    // The string functions and the console format below need a real string, so null is replaced
    // first.
    if (!name)
        name = "";
    if (const BikeInfo* exact = BikeInfoFind(name))
        return exact;
    const char* pattern = strstr(name, "125") ? "125" : "250f";
    // Starting from the first model keeps the result non-null even if no name held the pattern.
    const BikeInfo* chosen = BikeInfoTable[0];
    for (int k = 0; BikeInfoTable[k]; k++) {
        if (strstr(BikeInfoTable[k]->name, pattern)) {
            chosen = BikeInfoTable[k];
            break;
        }
    }
    // The precision cuts each printed name to 20 characters; the matching above used the full
    // name.
    ConsolePrintf("bike info for '%.20s' not found using '%.20s' instead", name, chosen->name);
    return chosen;
}

// Scales rpm to a position in the curve and blends its two neighbours. 8250 rpm gives 16.5, so the
// result lies halfway between entry 16 (8000) and entry 17 (8500).
float BikeCurveLookup(const float curve[BikeCurveEntries], float rpm)
{
    // In double, so that whole steps land exactly: 14000 rpm is entry 28.
    double x = (double)rpm * 0.002;
    // A NaN rpm reads as 0 rather than reaching the index conversion.
    if (!(x > 0.0))
        x = 0.0;
    // The limit has to come before the conversion to int, which is undefined for values an int
    // cannot hold, such as infinity.
    if (x > (double)(BikeCurveEntries - 1))
        x = (double)(BikeCurveEntries - 1);
    int i = (int)std::floor(x);
    float f = (float)(x - (double)i);
    // At the top x is 49 and entry 50 does not exist, so next stays at 49 and the last torque is
    // returned unchanged.
    int next = i + 1 < BikeCurveEntries ? i + 1 : BikeCurveEntries - 1;
    return curve[i] + (curve[next] - curve[i]) * f;
}

// The record keeps only the class name, so the flag is looked up through it. The info pointer must
// not be null; a class name not among the rows counts as a four-stroke.
bool BikeInfoTwoStroke(const BikeInfo* info)
{
    for (const BikeClassRow& row : BikeClassRows)
        if (strcmp(row.name, info->engineClass) == 0)
            return row.twoStroke;
    return false;
}
