// The screens' own draw and input operations and hit lists, reached only
// through the menu driver (menu_driver.h).
#pragma once

#include "ui/widget.h"

void DrawMainMenu();
void MenuMain(VoskInputCode code);
extern const WidgetRect* const MainMenuHits[];

void DrawConsoleScreen();
void ChatLineInput(VoskInputCode code);
extern const WidgetRect* const ConsoleHits[];

void DrawExitScreen();
void MenuExit(VoskInputCode code);

void DrawCustomizeControlsMenu();
void MenuCustomizeControls(VoskInputCode code);
extern const WidgetRect* const ControlsMenuHits[];

void DrawGraphicsSoundMenu();
void MenuGraphicsSound(VoskInputCode code);
extern const WidgetRect* const GraphicsMenuHits[];
void DrawAdvancedGraphicsMenu();
void MenuAdvancedGraphics(VoskInputCode code);
extern const WidgetRect* const AdvancedGraphicsHits[];
