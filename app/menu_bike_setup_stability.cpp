// Advanced Stability Setup (screen 9): the fifteen values Stability sets
// together, each changed alone here and pushed into the bike.
#include "app/menu_bike_setup.h"
#include "app/menu_driver.h"
#include "app/menu_screens.h"
#include "bike/bike_setup.h"
#include "common/unit_math.h"
#include "media/overlay.h"
#include "settings/settings_store.h"
#include "ui/widget_input.h"


namespace {

// Runs a menu of one back button above a column of sliders, driven by a table that pairs each
// slider with the bike setter for the same quantity. A code first moves the shared cursor, then
// goes to the button or to the one slider the cursor is on, and that slider's value is handed to
// the bike if there is one. Cursor 0 is the button and cursor n is table entry n - 1, so the
// table, the hit list and the drawing loop must keep one order.
MenuButton StabilityBack = {"Back to Bike Setup Menu", {}};

BikeSetupRecords& S = SettingsStore.setup;


struct StabilityItem {
    MenuSlider* slider;
    void (*set)(Bike* bike, float value);
    int degrees;  // the setter takes radians
};
// The entries point straight into the settings store, so moving a slider edits the stored setting
// itself; no copy has to be written back.
const StabilityItem Items[] = {
    {&S.leveling, BikeSetLeveling, 0},
    {&S.rollDamping, BikeSetRollDamping, 0},
    {&S.rollLimitAngle, BikeSetRollLimitAngle, 1},
    {&S.rollLimitFactor, BikeSetRollLimitFactor, 0},
    {&S.steeringDamping, BikeSetSteeringDamping, 0},
    {&S.steeringStrength, BikeSetSteeringStrength, 0},
    {&S.maxSteeringForce, BikeSetMaxSteeringForce, 0},
    {&S.directSteering, BikeSetDirectSteering, 0},
    {&S.slowDampingSpeed, BikeSetSlowDampingSpeed, 0},
    {&S.slowDampingFactor, BikeSetSlowDampingFactor, 0},
    {&S.landDampingFalloff, BikeSetLandingDampingFalloff, 0},
    {&S.landDampingFactor, BikeSetLandingDampingFactor, 0},
    {&S.fullLockSpeed, BikeSetFullLockSpeed, 0},
    {&S.restrictedLockSpeed, BikeSetRestrictedLockSpeed, 0},
    {&S.restrictedLock, BikeSetRestrictedLockAngle, 1},
};
constexpr int ItemCount = (int)(sizeof Items / sizeof Items[0]);

constexpr float SliderSplit = 0.5f;

} // namespace

// Sixteen rectangles before the null let the cursor run from 0 to 15, which keeps Items[cursor -
// 1] inside the table.
const WidgetRect* const StabilityHits[] = {
    &StabilityBack.rect,        &S.leveling.rect,          &S.rollDamping.rect,        &S.rollLimitAngle.rect,
    &S.rollLimitFactor.rect,    &S.steeringDamping.rect,   &S.steeringStrength.rect,   &S.maxSteeringForce.rect,
    &S.directSteering.rect,     &S.slowDampingSpeed.rect,  &S.slowDampingFactor.rect,  &S.landDampingFalloff.rect,
    &S.landDampingFactor.rect,  &S.fullLockSpeed.rect,     &S.restrictedLockSpeed.rect, &S.restrictedLock.rect,
    nullptr,
};

void MenuStability(VoskInputCode code)
{
    Bike* bike = MenuSetupBike();
    MenuCursorStep(code, StabilityHits);
    int cursor = MenuState.cursor;
    if (cursor == 0) {
        if (MenuButtonPressed(&StabilityBack, code))
            MenuOpen(MenuBikeSetupScreen);
        return;
    }
    const StabilityItem& item = Items[cursor - 1];
    MenuSliderInput(item.slider, code);
    // The roll limit angle and the restricted lock are held in degrees: 45 on the slider reaches
    // the setter as about 0.785. The setter runs after any code that gets this far, whether or not
    // the slider moved.
    if (bike)
        item.set(bike, item.degrees ? (float)(item.slider->value * RadiansPerDegree) : (float)item.slider->value);
}

void DrawStabilityMenu()
{
    using namespace MenuLayout;
    DrawMenuBackdrop();
    const int cursor = MenuState.cursor;
    OverlayPair pos, scale;
    OverlayBegin(FrameRows, 0, -FrameTop, &pos, &scale);
    MenuTitleDraw("Advanced Stability Setup");
    OverlayTranslate(&pos, 0, -2);
    MenuItemDraw(&StabilityBack, cursor == 0, pos, scale, ButtonWidth, 0);
    for (int i = 0; i < ItemCount; ++i) {
        OverlayTranslate(&pos, 0, -ItemStep);
        MenuSliderDraw(Items[i].slider, cursor == i + 1, pos, scale, FullWidth, 0, SliderSplit);
    }
    OverlayEnd();
}
