// The fixed-step tick loop: window events spread over the ticks, the
// bindings summed into the control channels, and each tick run.
#include "app/tick_loop.h"

#include "app/game_main.h"
#include "app/menu_driver.h"
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "bike/physics_world.h"
#include "common/program_values.h"
#include "editor/editor.h"
#include "game/audio_capture.h"
#include "game/camera.h"
#include "game/demo.h"
#include "game/frame_time.h"
#include "game/race_leave.h"
#include "game/race_state.h"
#include "game/race_tick.h"
#include "game/run_options.h"
#include "game/view_cycle.h"
#include "net/net_client.h"
#include "platform/vosk_base.h"
#include "settings/settings_store.h"
#include "terrain/terrain_values.h"
#include "ui/key_binding_capture.h"
#include "ui/menu_state.h"

#include <algorithm>
#include <cmath>

// Each pass of TickRun clears the channels, takes the events due by its deadline, reads the axes
// into the same rows the keys write, and sums those rows into the channels. Then the editor, the
// local rider or the spectator camera takes its turn, followed by the network and the race tick;
// an open menu can end the tick before that. A row keeps its value between ticks, so a held key
// goes on counting without new events. Pause, step and demo seeking skip the channels and act
// inside TickEventHandle.
int MouseButtonHeld;
StickyDabRecord StickyDabState;

namespace {

int EventsFromWindow(VoskInputCode* code, int* pressed) { return VoskGetEvent(MainWindow, code, pressed); }

int EventsFromWindowBefore(VoskInputCode* code, int* pressed, int seconds, int microseconds)
{
    return VoskGetEventBefore(MainWindow, code, pressed, seconds, microseconds);
}

// The lever's travel that disengages the clutch fully is 7/8.
constexpr double ClutchLeverScale = 8.0 / 7.0;
// Going from fully disengaged to fully engaged takes a quarter of a second, 1 / 4.0.
constexpr double ClutchEngagePerSecond = 4.0;

// A binding without a keyName never matches, whatever its keyCode holds.
int IsKey(KeyBindingId id, VoskInputCode code)
{
    const KeyBinding& binding = SettingsStore.bindings[id];
    return binding.keyName && binding.keyCode == code;
}

// The menu screen at the previous event of this tick.
int MenuScreenSeen = MenuNone;

Bike* ViewedBike() { return RaceSlots[ViewedSlot].bike; }
int ViewedLocal() { return RaceSlots[ViewedSlot].controller == SlotLocal; }

// Re-reads the viewed slot: with no track loaded only the title is left.
void ViewCheck()
{
    if (!TrackName.folder)
        ViewMode = 5;
}

// Runs after the tick's events, so in a row with both a key and an axis the axis reading replaces
// what the key wrote.
void AxisRowsRead()
{
    for (ControlMapEntry* row = ControlMapWorking; row->binding; ++row)
        if (row->binding->axis)
            row->value =
                ControlAxisValue(VoskAxisRead(row->binding->axis), row->binding->rangeLow, row->binding->rangeHigh);
}

// A tick whose deadline has reached now empties the queue; an earlier one leaves later events for
// the ticks after it.
void EventsTake(double now, double deadline)
{
    VoskInputCode code;
    int pressed;
    for (;;) {
        int got;
        if (deadline >= now) {
            got = TickEvents.get(&code, &pressed);
        } else {
            // The stamp is split for the window call: 12.25 becomes 12 seconds and 250000
            // microseconds.
            double whole = std::floor(deadline);
            got = TickEvents.getBefore(&code, &pressed, (int)whole, (int)((deadline - whole) * 1e6));
        }
        if (!got)
            return;
        TickEventHandle(code, pressed);
    }
}

// Step 11: backing up ends a time trial attempt when the player chose so;
// the bike is driven while the slot is still his.
void TickLocalRider()
{
    if (TimeTrial.active && ControlChannel[ChannelBackUp] > 0.5f && SettingsStore.timeTrialAbort.index != 0)
        RaceLeave();
    if (ViewedLocal() && ViewedBike())
        TickDriveLocal(ViewedBike());
}

// Online the race waits for the server's first tick.
int RaceTickDue() { return NetConnection.socket < 0 || NetConnection.serverTick > 0; }

void TickRun(double now)
{
    // Advanced before any early return, so TickLoop comes to its end even while a menu holds the
    // game.
    SimTime += TickSeconds;
    // A tick that ends 0.03 s short of TargetTime takes events up to now - 0.03; the last one
    // reaches TargetTime, so its deadline is now or later.
    double deadline = now - (TargetTime - SimTime);
    // ControlChannelsSum only adds, so without this the previous tick's sums would pile up.
    std::fill(ControlChannel, ControlChannel + ControlChannelCount, 0.0f);
    MenuScreenSeen = MenuScreen;
    EventsTake(now, deadline);
    KeyBindingCaptureAxes();
    AxisRowsRead();
    ControlChannelsSum();

    // Offline, a menu over the local rider's view stops the race here. Online the tick goes on,
    // but the tests for MenuScreen == -1 below keep the channels off the bike.
    if (MenuScreen != -1 && ViewedLocal() && !ConnectAddress)
        return;
    if (ViewMode == 2) {
        EditorUpdate();
        if (!ConnectAddress)
            return;
    } else if (MenuScreen == -1 && ViewMode != 5 && ViewedLocal()) {
        TickLocalRider();
    } else if (MenuScreen == -1 && ViewMode != 5) {
        CameraSpectatorTick();
    }
    if (ConnectAddress)
        Paused = 0;
    // Comes before RaceTickDue, which reads the connection's socket and server tick.
    NetUpdate();
    ViewCheck();
    if (!Paused && ViewMode != 5 && RaceTickDue()) {
        RaceTick();
        if (RunOptions.recordAudio && MainAudio)
            AudioCaptureBlock(MainAudio, AudioCaptureFile);
    }
}

} // namespace

// The functions look up MainWindow when called, so this table can be filled before the window
// exists.
TickEventSourceRecord TickEvents = {EventsFromWindow, EventsFromWindowBefore};

float ControlAxisValue(int32_t raw, float low, float high)
{
    float position = (float)raw / 32768.0f;
    if (high == low)
        return position >= high ? 1.0f : 0.0f;
    // The ends may be reversed, as the signs cancel: with low 0 and high -1, a raw -16384 is
    // position -0.5 and gives 0.5.
    return std::clamp((position - low) / (high - low), 0.0f, 1.0f);
}

void TickEventHandle(VoskInputCode code, int pressed)
{
    MenuScreenWatch(&MenuScreenSeen);
    // The close request ends the game whatever would take the press next.
    if (code == VoskCodeClose) {
        if (pressed)
            QuitRequested = 1;
        return;
    }
    // Done before the capture and the menu can return, so a key released while a menu is open
    // doesn't stay pressed in its row. There is no break: one key may drive several rows.
    for (ControlMapEntry* row = ControlMapWorking; row->binding; ++row)
        if (row->binding->keyName && row->binding->keyCode == code)
            row->value = pressed ? 1.0f : 0.0f;
    if (code == MenuKeys.cursorLeft)
        MouseButtonHeld = pressed;
    // A capture takes every press, named or not; releases go on.
    if (MenuState.capture && pressed) {
        KeyBindingCaptureKey(code);
        return;
    }
    if (MenuEventTake(code, pressed, ViewMode != 2)) {
        ViewCheck();
        return;
    }
    if (ViewMode == 5)
        return;
    if (ViewMode == 2 && EditorKey((int)code, pressed))
        return;
    // When connected, the pause key isn't consumed here and falls through to the tests below.
    if (pressed && IsKey(BindPause, code) && !ConnectAddress) {
        Paused = !Paused;
        return;
    }
    // A single step while paused.
    if (pressed && IsKey(BindStep, code) && Paused)
        RaceTick();
    else if (pressed && IsKey(BindRewind, code))
        DemoSeek(-1.0f);
    else if (pressed && IsKey(BindSkip, code))
        DemoSeek(1.0f);
    else if (pressed)
        ViewKeyPress(code);
}

void ControlChannelsSum()
{
    // Rows of one channel add up, so two keys with signs 1 and -1 held together cancel to 0. The
    // sum is not clamped here.
    for (const ControlMapEntry* row = ControlMapWorking; row->binding; ++row)
        ControlChannel[row->channel] += row->sign * row->value;
}

void TickDriveLocal(Bike* bike)
{
    const BikeSetupRecords& setup = SettingsStore.setup;
    float steer = ControlChannel[ChannelSteer];
    BikeSetSteer(bike, setup.reverseSteering.index ? -steer : steer);
    BikeSetFrontBrake(bike, ControlChannel[ChannelFrontBrake]);
    BikeSetRearBrake(bike, ControlChannel[ChannelRearBrake]);
    BikeSetThrottle(bike, ControlChannel[ChannelThrottle]);
    float sitDab = ControlChannel[ChannelSitDab];
    if (setup.stickyDab.index) {
        // Only the crossing of 0.5 toggles: 0.2 then 0.8 flips the latch, 0.8 then 0.9 leaves it.
        if (StickyDabState.previous < 0.5f && sitDab >= 0.5f)
            StickyDabState.latched = !StickyDabState.latched;
        StickyDabState.previous = sitDab;
        BikeSetSitDab(bike, StickyDabState.latched ? 1.0f : 0.0f);
    } else {
        BikeSetSitDab(bike, sitDab);
    }
    BikeSetBackUp(bike, ControlChannel[ChannelBackUp]);
    BikeSetLean(bike, ControlChannel[ChannelLean]);
    double clutch = BikeGetClutch(bike);
    // The channel is lever travel, the target is engagement: travel 0.4375 gives 1 - 0.5 = 0.5,
    // and from 0.875 on the clamp holds it at 0.
    double target = std::clamp(1.0 - ControlChannel[ChannelClutch] * ClutchLeverScale, 0.0, 1.0);
    // Pulling the lever acts within the tick, while letting it out engages the clutch by a limited
    // step per tick.
    if (target <= clutch)
        BikeSetClutch(bike, (float)target);
    else
        BikeSetClutch(bike, (float)(clutch + ClutchEngagePerSecond * TickSeconds));
    float shift = ControlChannel[ChannelShift];
    BikeShiftGear(bike, shift > 0.5f ? 1 : shift < -0.5f ? -1 : 0);
}

void TickLoop(double now)
{
    while (SimTime < TargetTime)
        TickRun(now);
}
