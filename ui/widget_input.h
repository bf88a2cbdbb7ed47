// The widgets' input logic: key codes and the mouse tested against the
// rectangles drawing stored, and the records changed to match.
#pragma once

#include "settings/widget.h"

void RectClear(WidgetRect* rect);
// Strictly inside, so a cleared rectangle never holds the mouse.
int RectHasMouse(const WidgetRect* rect);
// The first rectangle of the null-ended list holding the mouse, or -1.
int ItemUnderMouse(const WidgetRect* const* list);

int MenuButtonPressed(const MenuButton* button, VoskInputCode code);
void MenuChoiceInput(MenuChoice* choice, VoskInputCode code);
void MenuSliderInput(MenuSlider* slider, VoskInputCode code);
void MenuTextFieldInput(MenuTextField* field, VoskInputCode code);
