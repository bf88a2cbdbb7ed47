// Bike Setup (screen 7): the bike, the rider's name, number and graphics,
// Stability, the clutch and brakes, and the riding assists.
#include "app/menu_bike_setup.h"

#include "app/menu_chooser.h"
#include "app/menu_driver.h"
#include "app/menu_screens.h"
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "game/race_state.h"
#include "media/overlay.h"
#include "settings/settings_store.h"
#include "settings/skin_catalogue.h"
#include "ui/setup_config.h"
#include "ui/widget_input.h"

namespace {

// Handles the keys of the Bike Setup screen and draws it, editing the player's settings in place
// through S. One cursor number ties it together: it selects a rectangle in BikeSetupHits and, less
// the first number of its group, an entry in Graphics, Sliders or Assists. MenuBikeSetup first
// lets the key move the cursor, then gives it to the item there, and hands changes that affect
// riding to the local rider's bike if there is one.
MenuButton SetupBack = {"Back to Main Menu", {}};
MenuButton SetupSuspension = {"Suspension and Gearing", {}};
MenuButton SetupStability = {"Advanced Stability Setup", {}};

// The order is shared with BikeSetupHits and the group tables. A new item needs its place in all
// of them at once, or keys would go to a different item from the one drawn as selected.
enum SetupCursor {
    CursorBack, CursorSuspension, CursorStability, CursorBike, CursorName, CursorNumber, CursorRidingGear,
    CursorHelmet, CursorBikeGraphics, CursorWheels, CursorStabilitySlider, CursorClutch, CursorFrontTorque,
    CursorRearTorque, CursorDabSpeed, CursorArcade, CursorFrontBrake, CursorRearBrake, CursorStopWheelies,
    CursorAutoShift, CursorDab, CursorSticky, CursorReversed, CursorLean, SetupItemCount
};

constexpr VoskInputCode StarCode = 42;  // "*": Stability's own screen
// The share of an item's width that its label takes.
constexpr float RightSplit = 0.4f, WideSplit = 0.33f, SliderSplit = 0.5f, AssistSplit = 0.6f;

// A reference, so an edit lands in the settings themselves and is kept even when there is no bike
// to apply it to.
BikeSetupRecords& S = SettingsStore.setup;

// The graphics choices with their chooser titles, cursors 6 to 9.
struct GraphicsItem {
    MenuChoice* choice;
    const char* title;
};
const GraphicsItem Graphics[] = {
    {&S.riderTexture, "Choose Riding Gear"},
    {&S.headTexture, "Choose Helmet"},
    {&S.bikeTexture, "Choose Bike Graphics"},
    {&S.wheelTexture, "Choose Wheel Graphics"},
};

// Stability comes first so that the drawing loop and the index arithmetic include it, though its
// keys go to StabilityInput.
MenuSlider* const Sliders[] = {&S.stability, &S.autoClutchRpms, &S.brakeTorque, &S.rearBrakeTorque,
                               &S.maxDabSpeed};

// Cursors 15 to 20 with what takes the chosen index; 21 to 23 are read
// by the controls and the HUD only.
struct AssistItem {
    MenuChoice* choice;
    void (*apply)(Bike* bike, int index);
};
// While noArcade is set the bike gets 0 for Arcade Physics, yet the player's choice stays stored.
const AssistItem Assists[] = {
    {&S.arcade, [](Bike* bike, int index) { BikeSetArcadePhysics(bike, NetConnection.noArcade ? 0 : index); }},
    {&S.frontBrake, BikeSetFrontAntilock},
    {&S.rearBrake, BikeSetRearAntilock},
    {&S.stopWheelies,
     [](Bike* bike, int index) {
         static const int Bits[] = {0, 3, 2};
         // Choice 1 gives 3 and choice 2 gives 2; an index outside the table gives 0 instead of
         // reading past its end.
         BikeSetStopWheelies(bike, index >= 0 && index < 3 ? Bits[index] : 0);
     }},
    {&S.autoShift, BikeSetAutoShift},
    {&S.autoDab, BikeSetDabWhenStopped},
    {&S.stickyDab, nullptr},
    {&S.reverseSteering, nullptr},
    {&S.leanIndicator, nullptr},
};
constexpr int AssistLeftCount = 5;  // "Arcade Physics" .. "Automatic Shifting"

void BikeInput(VoskInputCode code)
{
    if (ChooserActivates(code)) {
        ChooserOpen(&S.bike, "Choose Bike", BikeChooserSelect);
        return;
    }
    int before = S.bike.index;
    MenuChoiceInput(&S.bike, code);
    if (S.bike.index != before) {
        // The bike graphics are listed again for the new bike, and only when the index really
        // moved.
        SkinCatalogueListBikeGraphics();
        RiderDescriptionChanged = 1;
    }
}

void StabilityInput(VoskInputCode code, Bike* bike)
{
    if (code == StarCode) {
        MenuOpen(MenuStabilityScreen);
        return;
    }
    int before = (int)S.stability.value;
    MenuSliderInput(&S.stability, code);
    // Compared as whole numbers, the form StabilityApply takes: a move from 50.2 to 50.8 does not
    // call it, one from 50.8 to 51.0 does. It runs before BikeApplySetup, so the bike is set up
    // after whatever it changes.
    if ((int)S.stability.value != before)
        StabilityApply((int)S.stability.value);
    if (bike)
        BikeApplySetup(bike);
}

} // namespace

const WidgetRect* const BikeSetupHits[] = {
    &SetupBack.rect,          &SetupSuspension.rect,     &SetupStability.rect,   &S.bike.rect,
    &S.name.rect,             &S.number.rect,            &S.riderTexture.rect,   &S.headTexture.rect,
    &S.bikeTexture.rect,      &S.wheelTexture.rect,      &S.stability.rect,      &S.autoClutchRpms.rect,
    &S.brakeTorque.rect,      &S.rearBrakeTorque.rect,   &S.maxDabSpeed.rect,    &S.arcade.rect,
    &S.frontBrake.rect,       &S.rearBrake.rect,         &S.stopWheelies.rect,   &S.autoShift.rect,
    &S.autoDab.rect,          &S.stickyDab.rect,         &S.reverseSteering.rect, &S.leanIndicator.rect,
    nullptr,
};

// Null unless the viewed slot is ridden locally, so changes made while watching another rider do
// not reach that rider's bike.
Bike* MenuSetupBike()
{
    if (ViewedSlot < 0 || ViewedSlot >= RaceSlotCount || RaceSlots[ViewedSlot].controller != SlotLocal)
        return nullptr;
    return RaceSlots[ViewedSlot].bike;
}

void MenuBikeSetup(VoskInputCode code)
{
    Bike* bike = MenuSetupBike();
    // Must come before the cursor is read: the same key then goes to the item the cursor has just
    // reached.
    MenuCursorStep(code, BikeSetupHits);
    int cursor = MenuState.cursor;
    switch (cursor) {
    case CursorBack:
        if (MenuButtonPressed(&SetupBack, code))
            MenuOpen(MenuMainScreen);
        return;
    case CursorSuspension:
        if (MenuButtonPressed(&SetupSuspension, code))
            MenuOpen(MenuSuspensionScreen);
        return;
    case CursorStability:
        if (MenuButtonPressed(&SetupStability, code))
            MenuOpen(MenuStabilityScreen);
        return;
    case CursorBike:
        BikeInput(code);
        return;
    case CursorName:
    case CursorNumber:
        MenuTextFieldInput(cursor == CursorName ? &S.name : &S.number, code);
        // Raised for each key that gets here, even one that leaves the text as it was.
        RiderDescriptionChanged = 1;
        return;
    case CursorStabilitySlider:
        StabilityInput(code, bike);
        return;
    default:
        break;
    }
    if (cursor >= CursorRidingGear && cursor <= CursorWheels) {
        const GraphicsItem& item = Graphics[cursor - CursorRidingGear];
        ChooserChoiceInput(item.choice, code, item.title, ChooserSetValue);
        RiderDescriptionChanged = 1;
    } else if (cursor > CursorStabilitySlider && cursor <= CursorDabSpeed) {
        // Stability has returned from the switch already, so only cursors 11 to 14 arrive: 12 less
        // 10 gives Sliders[2], the brake torque.
        MenuSliderInput(Sliders[cursor - CursorStabilitySlider], code);
        if (bike)
            BikeApplySetup(bike);
    } else if (cursor >= CursorArcade && cursor <= CursorLean) {
        const AssistItem& item = Assists[cursor - CursorArcade];
        MenuChoiceInput(item.choice, code);
        if (bike && item.apply)
            item.apply(bike, item.choice->index);
    }
}

void DrawBikeSetupMenu()
{
    using namespace MenuLayout;
    DrawMenuBackdrop();
    const int cursor = MenuState.cursor;
    OverlayPair pos, scale;
    OverlayBegin(FrameRows, 0, -FrameTop, &pos, &scale);
    MenuTitleDraw("Bike Setup");
    OverlayTranslate(&pos, 0, -2);
    MenuButton* buttons[] = {&SetupBack, &SetupSuspension, &SetupStability};
    for (int i = 0; i < 3; ++i) {
        MenuItemDraw(buttons[i], cursor == i, pos, scale, ButtonWidth, 0);
        OverlayTranslate(&pos, 0, -ItemStep);
    }
    // Back up the three button rows and over to the right, so that bike, name and number stand
    // beside the buttons.
    OverlayTranslate(&pos, SecondColumn, 3 * ItemStep);
    MenuChoiceDraw(&S.bike, cursor == CursorBike, pos, scale, HalfWidth, 0, RightSplit);
    OverlayTranslate(&pos, 0, -ItemStep);
    MenuTextFieldDraw(&S.name, cursor == CursorName, pos, scale, HalfWidth, 0, RightSplit);
    OverlayTranslate(&pos, 0, -ItemStep);
    MenuTextFieldDraw(&S.number, cursor == CursorNumber, pos, scale, HalfWidth, 0, RightSplit);
    // The number field is two steps below the first row, so one more step down and the shift left
    // land just under the buttons.
    OverlayTranslate(&pos, -SecondColumn, -ItemStep);

    for (int i = 0; i < 4; ++i) {
        MenuChoiceDraw(Graphics[i].choice, cursor == CursorRidingGear + i, pos, scale, FullWidth, 0, WideSplit);
        OverlayTranslate(&pos, 0, -ItemStep);
    }
    OverlayTranslate(&pos, 0, -GroupGap);
    for (int i = 0; i < 5; ++i) {
        MenuSliderDraw(Sliders[i], cursor == CursorStabilitySlider + i, pos, scale, FullWidth, 0, SliderSplit);
        OverlayTranslate(&pos, 0, -ItemStep);
    }
    OverlayTranslate(&pos, 0, -GroupGap);
    // Counted from the table, so an assist added there is drawn without a change to this loop.
    const int assists = (int)(sizeof Assists / sizeof Assists[0]);
    for (int i = 0; i < assists; ++i) {
        // "Dab When Stopped" on begins the right column, level with the first.
        if (i == AssistLeftCount)
            OverlayTranslate(&pos, SecondColumn, ItemStep * AssistLeftCount);
        MenuChoiceDraw(Assists[i].choice, cursor == CursorArcade + i, pos, scale, HalfWidth, 0, AssistSplit);
        OverlayTranslate(&pos, 0, -ItemStep);
    }
    OverlayEnd();
}
