// Suspension and Gearing (screen 8): sixteen sliders, with the model's own
// spring rates, preloads, oil level and sprocket teeth beside them.
#include "app/menu_bike_setup.h"
#include "app/menu_driver.h"
#include "app/menu_screens.h"
#include "bike/bike_info.h"
#include "bike/bike_setup.h"
#include "media/font.h"
#include "media/overlay.h"
#include "settings/settings_store.h"
#include "ui/setup_config.h"
#include "ui/widget_input.h"

#include <cstdio>

namespace {

// Runs a back button and a column of sliders from one table, and turns some slider values into
// real units for the bike model in the stored setup. Input moves the shared cursor, changes the
// slider it is on and then has the whole setup applied to the ridden bike. Drawing walks the same
// table and asks SuspensionReadout for the text of each row. Cursor 0 is the button and cursor n
// is table entry n - 1, in the table and the hit list alike.
MenuButton SuspensionBack = {"Back to Bike Setup Menu", {}};

BikeSetupRecords& S = SettingsStore.setup;

// The read-out of a slider: a display function of its fraction, or the
// model's sprocket plus the change.
struct SuspensionItem {
    MenuSlider* slider;
    const char* format;  // null: no read-out
    float (*display)(const BikeInfo* info, float fraction);
    float (*teeth)(const BikeInfo* info);
};
// An entry with a format must also have display or teeth set, because SuspensionReadout calls
// teeth whenever display is null.
const SuspensionItem Items[] = {
    {&S.forkCompression, nullptr, nullptr, nullptr},
    {&S.forkRebound, nullptr, nullptr, nullptr},
    {&S.forkSpringRate, "%.3f kg/mm", ForkSpringDisplay, nullptr},
    {&S.forkPreload, "%.2f mm", ForkPreloadDisplay, nullptr},
    {&S.forkOilLevel, "%.2f mm", ForkOilLevelDisplay, nullptr},
    {&S.shockCompression, nullptr, nullptr, nullptr},
    {&S.shockRebound, nullptr, nullptr, nullptr},
    {&S.shockSpringRate, "%.2f kg/mm", ShockSpringDisplay, nullptr},
    {&S.shockPreload, "%.2f mm", ShockPreloadDisplay, nullptr},
    {&S.frontSprocket, "%.2f teeth", nullptr, BikeCountershaftTeeth},
    {&S.rearSprocket, "%.2f teeth", nullptr, BikeRearSprocketTeeth},
    {&S.riderYSpring, nullptr, nullptr, nullptr},
    {&S.riderYDamping, nullptr, nullptr, nullptr},
    {&S.riderZSpring, nullptr, nullptr, nullptr},
    {&S.riderZDamping, nullptr, nullptr, nullptr},
    {&S.riderMassDistribution, nullptr, nullptr, nullptr},
};
constexpr int ItemCount = (int)(sizeof Items / sizeof Items[0]);

constexpr float SliderSplit = 0.5f;
constexpr float ReadoutLeft = 21.0f;
constexpr WidgetColour ReadoutColour = {0.5f, 0.5f, 0.5f, 0.8f};

} // namespace

// Seventeen rectangles before the null give cursors 0 to 16, the last being the sixteenth slider.
const WidgetRect* const SuspensionHits[] = {
    &SuspensionBack.rect,    &S.forkCompression.rect, &S.forkRebound.rect,       &S.forkSpringRate.rect,
    &S.forkPreload.rect,     &S.forkOilLevel.rect,    &S.shockCompression.rect,  &S.shockRebound.rect,
    &S.shockSpringRate.rect, &S.shockPreload.rect,    &S.frontSprocket.rect,     &S.rearSprocket.rect,
    &S.riderYSpring.rect,    &S.riderYDamping.rect,   &S.riderZSpring.rect,      &S.riderZDamping.rect,
    &S.riderMassDistribution.rect, nullptr,
};

int SuspensionReadout(int cursor, char* text, size_t size)
{
    // Emptied first so that an early return still leaves a valid string; with a size of 0 nothing
    // is written.
    if (size > 0)
        text[0] = 0;
    // The range test has to come first, since it guards the table index in the format test.
    if (cursor < 1 || cursor > ItemCount || !Items[cursor - 1].format)
        return 0;
    // The model is looked up by name on each call, so a changed "Bike" choice shows at the next
    // draw.
    const BikeInfo* info = BikeInfoFind(MenuChoiceText(&S.bike));
    if (!info)
        return 0;
    const SuspensionItem& item = Items[cursor - 1];
    // Display functions take a fraction, so a slider at 50 passes 0.5. Sprocket sliders hold a
    // change in teeth instead: 1 on a 13-tooth sprocket reads "14.00 teeth".
    double value = item.display ? item.display(info, (float)(item.slider->value / 100))
                                : item.slider->value + item.teeth(info);
    snprintf(text, size, item.format, value);
    return 1;
}

void MenuSuspension(VoskInputCode code)
{
    Bike* bike = MenuSetupBike();
    MenuCursorStep(code, SuspensionHits);
    int cursor = MenuState.cursor;
    if (cursor == 0) {
        if (MenuButtonPressed(&SuspensionBack, code))
            MenuOpen(MenuBikeSetupScreen);
        return;
    }
    MenuSliderInput(Items[cursor - 1].slider, code);
    // This must follow the slider input, or the bike would be given the setup from before this
    // change.
    if (bike)
        BikeApplySetup(bike);
}

void DrawSuspensionMenu()
{
    using namespace MenuLayout;
    DrawMenuBackdrop();
    const int cursor = MenuState.cursor;
    OverlayPair pos, scale;
    OverlayBegin(FrameRows, 0, -FrameTop, &pos, &scale);
    MenuTitleDraw("Suspension and Gearing");
    OverlayTranslate(&pos, 0, -2);
    MenuItemDraw(&SuspensionBack, cursor == 0, pos, scale, ButtonWidth, 0);
    for (int i = 0; i < ItemCount; ++i) {
        OverlayTranslate(&pos, 0, -ItemStep);
        MenuSliderDraw(Items[i].slider, cursor == i + 1, pos, scale, FullWidth, 0, SliderSplit);
        char readout[64];
        // The read-out counts from 1 as the cursor does; a 0 leaves the space beside the slider
        // empty.
        if (SuspensionReadout(i + 1, readout, sizeof readout))
            TextDrawCentred(ReadoutColour.r, ReadoutColour.g, ReadoutColour.b, ReadoutColour.a, ReadoutLeft,
                            FullWidth, readout);
    }
    OverlayEnd();
}
