// What the graphics screens show beside their records, apart from drawing.
#pragma once

struct MenuChoice;

// "Hardware/Direct" of "Terrain Rendering Method".
constexpr int GraphicsRenderDirect = 2;

// "Current Settings: " and the preset the settings match, or "Custom".
const char* GraphicsCurrentSettingsText();
// The mark beside "Terrain Rendering Method" or "Use Shader Programs":
// 1 "Available", 0 "Not Available", from what the driver offered at start.
int GraphicsMarkAvailable(const MenuChoice* choice);
