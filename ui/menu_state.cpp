// The menu state record, defined for start-up and the loops.
#include "ui/menu_state.h"

MenuKeysRecord MenuKeys;
// Starts at MenuNone, since a zero would already mean the main screen.
int MenuScreen = -1;
MenuStateRecord MenuState;
int QuitRequested;
const char* ConnectAddress;
int RiderDescriptionChanged;
int MouseX;
int MouseY;

void MenuKeysResolve(VoskWindow* window)
{
    struct Named {
        VoskInputCode* code;
        const char* name;
    };
    // Each row pairs a destination in MenuKeys with the name to look up, so a new key needs both a
    // field in the record and a row here. Codes compared with MenuKeys before this has run meet
    // zeros.
    const Named keys[] = {
        {&MenuKeys.up, "up"},         {&MenuKeys.down, "down"},
        {&MenuKeys.left, "left"},     {&MenuKeys.right, "right"},
        {&MenuKeys.enter, "enter"},   {&MenuKeys.keypadEnter, "keypad enter"},
        {&MenuKeys.esc, "esc"},       {&MenuKeys.pause, "pause"},
        {&MenuKeys.cursorLeft, "cursor-left"}, {&MenuKeys.cursorRight, "cursor-right"},
        {&MenuKeys.pageUp, "page up"}, {&MenuKeys.pageDown, "page down"},
    };
    for (const Named& key : keys)
        VoskKeyLookup(window, key.code, key.name);
}
