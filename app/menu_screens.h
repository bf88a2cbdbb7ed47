// The screens' own draw and input operations and hit lists, reached only
// through the menu driver (menu_driver.h).
#pragma once

#include "settings/widget.h"

// Gives each menu screen a draw function and an input function that takes one key code, most with
// a hit list as well. A hit list is an array of rectangle pointers. In the screens whose code is
// at hand it ends in null and its order is that of the cursor positions the input function
// switches on, so list and input must be changed together.
void DrawMainMenu();
void MenuMain(VoskInputCode code);
// The extern matters: a const array at namespace scope is otherwise private to its source file, so
// a definition must see this declaration first.
extern const WidgetRect* const MainMenuHits[];

void DrawConsoleScreen();
void ChatLineInput(VoskInputCode code);
extern const WidgetRect* const ConsoleHits[];

// This screen has a draw and an input function but no hit list.
void DrawExitScreen();
void MenuExit(VoskInputCode code);

void DrawPlaybackRaceMenu();
void MenuPlayback(VoskInputCode code);
extern const WidgetRect* const PlaybackHits[];

void DrawPointsSeriesMenu();
void MenuPointsSeries(VoskInputCode code);
extern const WidgetRect* const PointsSeriesHits[];

void DrawSeriesStandings();
void MenuSeriesStandings(VoskInputCode code);
extern const WidgetRect* const SeriesStandingsHits[];

void DrawNewRaceMenu();
void MenuNewRace(VoskInputCode code);
extern const WidgetRect* const NewRaceHits[];

void DrawChooserList();
void MenuChooserPage(VoskInputCode code);
extern const WidgetRect* const ChooserHits[];

void DrawTimeTrialMenu();
void MenuTimeTrial(VoskInputCode code);
extern const WidgetRect* const TimeTrialHits[];

void DrawBikeSetupMenu();
void MenuBikeSetup(VoskInputCode code);
extern const WidgetRect* const BikeSetupHits[];

void DrawSuspensionMenu();
void MenuSuspension(VoskInputCode code);
extern const WidgetRect* const SuspensionHits[];

void DrawStabilityMenu();
void MenuStability(VoskInputCode code);
extern const WidgetRect* const StabilityHits[];

void DrawCustomizeControlsMenu();
void MenuCustomizeControls(VoskInputCode code);
extern const WidgetRect* const ControlsMenuHits[];

void DrawGraphicsSoundMenu();
void MenuGraphicsSound(VoskInputCode code);
extern const WidgetRect* const GraphicsMenuHits[];
void DrawAdvancedGraphicsMenu();
void MenuAdvancedGraphics(VoskInputCode code);
extern const WidgetRect* const AdvancedGraphicsHits[];

void DrawMultiplayerMenu();
void MenuMultiplayer(VoskInputCode code);
extern const WidgetRect* const MultiplayerHits[];
