// The chooser (screen 2): a choice with many options picked from a paged
// list of its option texts, 20 rows a page. The Track choice of New Race
// and Time Trial and the bike and graphics choices of Bike Setup open it.
#pragma once

#include "settings/widget.h"

constexpr int ChooserRowCount = 20;

struct ChooserRecord {
    MenuChoice* target;
    void (*callback)(int index);  // given the picked option
    const char* title;
    int page;                     // 0-based
    MenuButton rows[ChooserRowCount];  // row i: option page * 20 + i; null label when none
    int returnScreen;
};
extern ChooserRecord Chooser;

// Opens screen 2 for the choice, always on page 0 with the cursor on
// "Cancel"; the screen open now is the one it returns to.
void ChooserOpen(MenuChoice* choice, const char* title, void (*callback)(int index));
// The codes that open the chooser on a choice: "enter", "keypad enter",
// the mouse button (the hover already chose the item) and space.
int ChooserActivates(VoskInputCode code);
// A choice's input on a screen: opens the chooser for an activating
// code, steps the choice in place for any other.
void ChooserChoiceInput(MenuChoice* choice, VoskInputCode code, const char* title, void (*callback)(int index));

// The default callback: the target takes the picked option.
void ChooserSetValue(int index);
// The "Bike" choice's callback: another bike relists its graphics, which
// go back to "default", and the rider's description changed.
void BikeChooserSelect(int index);
