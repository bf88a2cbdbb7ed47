// The menu key codes as start-up would resolve them: any distinct codes
// above 255, so typed characters never meet them.
#pragma once

#include "settings/settings_store.h"
#include "ui/menu_state.h"

inline void MenuKeysForTests()
{
    MenuKeys.up = 0x1148;
    MenuKeys.down = 0x1150;
    MenuKeys.left = 0x114b;
    MenuKeys.right = 0x114d;
    MenuKeys.enter = 0x101c;
    MenuKeys.keypadEnter = 0x111c;
    MenuKeys.esc = 0x1001;
    MenuKeys.cursorLeft = 0x2000;
    MenuKeys.pageUp = 0x1149;
    MenuKeys.pageDown = 0x1151;
    SettingsStore.bindings[BindChat].keyCode = 0x1014;  // "t"
}
