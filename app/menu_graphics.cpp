// Graphics/Sound Setup (screen 11): the presets, the video mode, the
// cameras and the volume; Advanced Graphics Setup (screen 12): the twelve
// settings the presets set, with what the driver can do.
#include "app/menu_driver.h"
#include "app/menu_graphics.h"
#include "app/menu_screens.h"
#include "bike/dirt_values.h"
#include "common/program_values.h"
#include "game/startup_gl.h"
#include "media/font.h"
#include "media/gl_caps.h"
#include "media/model_values.h"
#include "media/overlay.h"
#include "settings/settings_store.h"
#include "ui/video_modes.h"
#include "ui/widget_input.h"

#include <GL/gl.h>

namespace {

// Draws two settings screens and routes one key code at a time to the item under the cursor. On
// both screens the null-ended hit list, the cursor numbers and the drawn rows describe the same
// sequence, so a change to one must be made in the others. The input functions first step
// MenuState.cursor through the hit list, then hand the same code to the button, choice or slider
// now selected. The values live in SettingsStore, which the drawing reads afresh; the advanced
// screen takes its rows from the GraphicsPresets table.
constexpr SettingsStoreRecord& C = SettingsStore;

MenuButton GraphicsBack = {"Back to Main Menu", {}};
MenuButton GraphicsAdvanced = {"Advanced Graphics Setup", {}};
// The index is the number handed to GraphicsPresetApply, so the order must stay that of
// CurrentSettingsTexts after its "Custom" entry.
MenuButton GraphicsPresetButtons[PresetCount] = {
    {"Use Compatibility Settings", {}},
    {"Use High FPS Settings", {}},
    {"Use Normal Settings", {}},
    {"Use High Detail Settings", {}},
};
MenuButton GraphicsSwitch = {"Switch To Selected Mode Now", {}};
MenuChoice* const GraphicsChoices[] = {&C.hideRider, &C.rigidCamera};
MenuSlider* const GraphicsSliders[] = {&C.fov,          &C.firstPersonHeight,   &C.firstPersonAngle,
                                       &C.thirdPersonHeight, &C.thirdPersonDistance, &C.volume};
MenuButton AdvancedBack = {"Back to Graphics/Sound Menu", {}};

// Cursor places on screen 11.
enum GraphicsItem {
    // With four presets, Back is 0, Advanced 1, the presets 2 to 5 and the video mode 6.
    GraphicsItemBack, GraphicsItemAdvanced, GraphicsItemPresets, GraphicsItemVideoMode = GraphicsItemPresets + PresetCount,
    // Switch is 7, the two choices 8 and 9, the six sliders 10 to 15. The 2 is the length of
    // GraphicsChoices and must grow with it.
    GraphicsItemSwitch, GraphicsItemChoices, GraphicsItemSliders = GraphicsItemChoices + 2,
};

// Centres the preset block on the full-width rows: 10.67 + 20.66 / 2 = 21, half of 41.997.
constexpr float PresetColumn = 10.67f;
constexpr float PresetWidth = 20.66f;
constexpr float GroupStep = 1.875f;
constexpr float ValueShare = 0.5f;
constexpr float NoticeColumn = 21.0f;
constexpr float NoticeHalf = 12.5f;
constexpr float DriverScale = 0.75f;
// The two driver-dependent settings leave room for their mark.
constexpr float MarkedWidth = 31.67f;
// Puts the split of a shortened row level with the others: 0.663 * 31.67 and 0.5 * 41.997 both
// come to about 21.
constexpr float MarkedShare = 0.663f;
// Fills the rest of the row: 31.67 + three borders (0.375) + 9.95 = 41.995, just inside FullWidth.
constexpr float MarkWidth = 9.95f;

// Shifted by one against the presets: no match is -1 and reads entry 0, "Custom", while preset 2
// reads entry 3, "Normal".
const char* const CurrentSettingsTexts[PresetCount + 1] = {
    "Current Settings: Custom",  "Current Settings: Compatibility", "Current Settings: High FPS",
    "Current Settings: Normal", "Current Settings: High Detail",
};

// A table entry holds either a slider or a choice; a null slider means that the choice is set.
const WidgetRect* PresetRect(int i)
{
    const GraphicsPreset& preset = GraphicsPresets[i];
    return preset.slider ? &preset.slider->rect : &preset.choice->rect;
}

void TextCentred(WidgetColour c, const char* text) { TextDrawCentred(c.r, c.g, c.b, c.a, -NoticeHalf, NoticeHalf, text); }

void DriverInfoDraw()
{
    // Plain glTranslatef is enough in this function, since the text calls take no overlay
    // position.
    constexpr WidgetColour Red = {1, 0, 0, 1}, White = {1, 1, 1, 1};
    TextCentred(Red, "Some settings will not take effect until next restart");
    glTranslatef(0, -1, 0);
    // Shrinks the driver lines and also their line step, so each glTranslatef(0, -1, 0) below
    // moves 0.75 of a row. The scale stays in force until the caller's OverlayEnd, so this has to
    // be drawn last.
    glScalef(DriverScale, DriverScale, 1);
    for (const char* line : {"Driver info:", GlCaps.vendor, GlCaps.renderer, GlCaps.version}) {
        // A driver string may be null, and then leaves a blank line.
        TextCentred(White, line ? line : "");
        glTranslatef(0, -1, 0);
    }
}

void MarkDraw(int available)
{
    if (available)
        DrawLabelBox("Available", WidgetColours::LabelText, {0, 1, 0, 0.5f}, MarkWidth, 0.5f);
    else
        DrawLabelBox("Not Available", {0, 0, 0, 1}, {1, 0, 0, 0.5f}, MarkWidth, 0.5f);
}

} // namespace

// Entry n is the item with GraphicsItem value n; the null ends the list and is no cursor place.
const WidgetRect* const GraphicsMenuHits[] = {
    &GraphicsBack.rect,     &GraphicsAdvanced.rect,    &GraphicsPresetButtons[0].rect,
    &GraphicsPresetButtons[1].rect, &GraphicsPresetButtons[2].rect, &GraphicsPresetButtons[3].rect,
    &C.videoMode.rect,      &GraphicsSwitch.rect,      &C.hideRider.rect,
    &C.rigidCamera.rect,    &C.fov.rect,               &C.firstPersonHeight.rect,
    &C.firstPersonAngle.rect, &C.thirdPersonHeight.rect, &C.thirdPersonDistance.rect,
    &C.volume.rect,         nullptr,
};

// Back is entry 0, so setting i of GraphicsPresets has cursor i + 1. A setting added to the table
// needs its entry here too, or the cursor cannot reach it.
const WidgetRect* const AdvancedGraphicsHits[] = {
    &AdvancedBack.rect, PresetRect(0), PresetRect(1), PresetRect(2),  PresetRect(3),  PresetRect(4), PresetRect(5),
    PresetRect(6),      PresetRect(7), PresetRect(8), PresetRect(9), PresetRect(10), PresetRect(11), nullptr,
};

const char* GraphicsCurrentSettingsText() { return CurrentSettingsTexts[GraphicsPresetMatching() + 1]; }

int GraphicsMarkAvailable(const MenuChoice* choice)
{
    // Shader programs depend on the driver alone, whatever the setting's present value.
    if (choice == &C.useShader)
        return GlCapsProbed.fragmentShader != 0;
    // Treats the argument as the rendering method. The direct method (index 2) needs framebuffer
    // objects; another index is marked available even without them, so the mark can change as the
    // player turns the choice.
    return !(choice->index == GraphicsRenderDirect && !GlCapsProbed.framebufferObject);
}

void DrawGraphicsSoundMenu()
{
    DrawMenuBackdrop();
    OverlayPair pos, scale;
    OverlayBegin(MenuLayout::FrameRows, 0, -MenuLayout::FrameTop, &pos, &scale);
    int cursor = MenuState.cursor;
    MenuTitleDraw("Graphics/Sound Setup");
    OverlayTranslate(&pos, 0, -2);
    MenuItemDraw(&GraphicsBack, cursor == GraphicsItemBack, pos, scale, MenuLayout::ButtonWidth, 0);
    OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    MenuItemDraw(&GraphicsAdvanced, cursor == GraphicsItemAdvanced, pos, scale, MenuLayout::ButtonWidth, 0);

    // Moves right for the narrower preset block; the step at the end of the block takes the same
    // amount off again, which keeps the later rows at the left edge.
    OverlayTranslate(&pos, PresetColumn, -GroupStep);
    DrawLabelBox(GraphicsCurrentSettingsText(), WidgetColours::LabelText, WidgetColours::LabelBox, PresetWidth, 0);
    for (int i = 0; i < PresetCount; ++i) {
        OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
        MenuItemDraw(&GraphicsPresetButtons[i], cursor == GraphicsItemPresets + i, pos, scale, PresetWidth, 0);
    }

    OverlayTranslate(&pos, -PresetColumn, -GroupStep);
    MenuChoiceDraw(&C.videoMode, cursor == GraphicsItemVideoMode, pos, scale, MenuLayout::FullWidth, 0, ValueShare);
    OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    MenuItemDraw(&GraphicsSwitch, cursor == GraphicsItemSwitch, pos, scale, MenuLayout::FullWidth, 0);
    OverlayTranslate(&pos, 0, -GroupStep);
    for (int i = 0; i < 2; ++i) {
        MenuChoiceDraw(GraphicsChoices[i], cursor == GraphicsItemChoices + i, pos, scale, MenuLayout::FullWidth, 0,
                       ValueShare);
        OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    }
    for (int i = 0; i < 6; ++i) {
        MenuSliderDraw(GraphicsSliders[i], cursor == GraphicsItemSliders + i, pos, scale, MenuLayout::FullWidth, 0,
                       ValueShare);
        // No step after the last slider, because the notice below sets its own distance.
        if (i < 5)
            OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    }

    // This lies 27 rows below the title. The last driver line is 1 + 3 * 0.75 rows further down,
    // at 30.25, or 31.375 from the top of the 32-row frame, so there is hardly room for another
    // line.
    OverlayTranslate(&pos, NoticeColumn, -1.5f);
    DriverInfoDraw();
    OverlayEnd();
}

void MenuGraphicsSound(VoskInputCode code)
{
    // Has to come before the cursor is read: the code may move it, and the rest of the function
    // serves the item it moved to.
    MenuCursorStep(code, GraphicsMenuHits);
    int cursor = MenuState.cursor;
    // The tests below run in the order of the enum, so each "less than" relies on the earlier
    // places having been dealt with.
    if (cursor == GraphicsItemBack || cursor == GraphicsItemAdvanced) {
        if (MenuButtonPressed(cursor == GraphicsItemBack ? &GraphicsBack : &GraphicsAdvanced, code))
            MenuOpen(cursor == GraphicsItemBack ? MenuMainScreen : MenuAdvancedGraphicsScreen);
    } else if (cursor < GraphicsItemVideoMode) {
        // Only the records: what start-up derives from them follows at the
        // next start.
        if (MenuButtonPressed(&GraphicsPresetButtons[cursor - GraphicsItemPresets], code))
            GraphicsPresetApply(cursor - GraphicsItemPresets);
    } else if (cursor == GraphicsItemVideoMode) {
        MenuChoiceInput(&C.videoMode, code);
    } else if (cursor == GraphicsItemSwitch) {
        // Turning the choice above picks a mode in the record; the switch to it is asked for here,
        // with the index the record then holds.
        if (MenuButtonPressed(&GraphicsSwitch, code))
            VideoModeSwitch(C.videoMode.index);
    } else if (cursor < GraphicsItemSliders) {
        MenuChoiceInput(GraphicsChoices[cursor - GraphicsItemChoices], code);
    } else {
        MenuSliderInput(GraphicsSliders[cursor - GraphicsItemSliders], code);
    }
}

void DrawAdvancedGraphicsMenu()
{
    DrawMenuBackdrop();
    OverlayPair pos, scale;
    OverlayBegin(MenuLayout::FrameRows, 0, -MenuLayout::FrameTop, &pos, &scale);
    MenuTitleDraw("Advanced Graphics Setup");
    OverlayTranslate(&pos, 0, -2);
    MenuItemDraw(&AdvancedBack, MenuState.cursor == 0, pos, scale, MenuLayout::ButtonWidth, 0);
    // An extra 1.5 rows sets the settings apart from the Back button.
    OverlayTranslate(&pos, 0, -(1.5f + MenuLayout::ItemStep));
    for (int i = 0; i < GraphicsPresetCount; ++i) {
        const GraphicsPreset& preset = GraphicsPresets[i];
        // Cursor 0 is the Back button, so the settings count from 1.
        int selected = MenuState.cursor == i + 1;
        if (preset.slider) {
            MenuSliderDraw(preset.slider, selected, pos, scale, MenuLayout::FullWidth, 0, ValueShare);
        } else if (preset.choice == &C.renderTexture || preset.choice == &C.useShader) {
            MenuChoiceDraw(preset.choice, selected, pos, scale, MarkedWidth, 0, MarkedShare);
            // The mark is placed with the bare matrix, which pos knows nothing of. Without the
            // push and pop, the rows below would be drawn to the right of where pos says they are.
            glPushMatrix();
            glTranslatef(MarkedWidth + 3 * WidgetBorder, 0, 0);
            MarkDraw(GraphicsMarkAvailable(preset.choice));
            glPopMatrix();
        } else {
            MenuChoiceDraw(preset.choice, selected, pos, scale, MenuLayout::FullWidth, 0, ValueShare);
        }
        OverlayTranslate(&pos, 0, -MenuLayout::ItemStep);
    }
    OverlayEnd();
}

void MenuAdvancedGraphics(VoskInputCode code)
{
    MenuCursorStep(code, AdvancedGraphicsHits);
    if (MenuState.cursor == 0) {
        if (MenuButtonPressed(&AdvancedBack, code))
            MenuOpen(MenuGraphicsScreen);
        // Keeps cursor 0 away from the table lookup below, which would otherwise read index -1.
        return;
    }
    // Relies on MenuCursorStep holding the cursor to the hit list: places 1 to 12 give entries 0
    // to 11.
    const GraphicsPreset& preset = GraphicsPresets[MenuState.cursor - 1];
    if (preset.slider)
        MenuSliderInput(preset.slider, code);
    else
        MenuChoiceInput(preset.choice, code);
    // These two act at once on the running game.
    if (preset.slider == &C.roostDensity)
        RoostFrequency = (int)C.roostDensity.value;
    else if (preset.choice == &C.reflections)
        ReflectionsEnabled = C.reflections.index;
}
