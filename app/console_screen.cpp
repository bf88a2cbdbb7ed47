// The console screen: the scrolled console ring and the command line.
#include "app/console_screen.h"

#include "app/menu_driver.h"
#include "app/menu_screens.h"
#include "common/console.h"
#include "media/font.h"
#include "media/overlay.h"

namespace {

char ConsoleFieldText[ConsoleFieldMax + 1];

constexpr int ConsoleFrameRows = 53;
constexpr float ConsoleLeft = 0.67f;
constexpr float ConsoleWidth = 70.67f;
constexpr float ConsoleFieldGap = 0.375f;

} // namespace

MenuTextField ConsoleField = {"> ", ConsoleFieldMax, ConsoleFieldText, 0, 1, {}};
int ConsoleScroll;
const WidgetRect* const ConsoleHits[] = {&ConsoleField.rect, nullptr};

int ConsoleRowLine(int head, int scroll, int row)
{
    // Taken non-negative: scrolled back, the sum runs below the ring's start.
    int line = (head - scroll - ConsoleRows + row) % ConsoleRingLines;
    return line < 0 ? line + ConsoleRingLines : line;
}

const char* ConsoleRowText(int row)
{
    if (row == ConsoleRows - 1 && ConsoleScroll > 0)
        return ConsoleScrollMarker;
    return ConsoleRing.lines[ConsoleRowLine(ConsoleRing.head, ConsoleScroll, row)];
}

void DrawConsoleScreen()
{
    // No backdrop: the ring reads better on black.
    MenuViewVeil({0, 0, 0, 0.75f});

    OverlayPair pos, scale;
    OverlayBegin(ConsoleFrameRows, ConsoleLeft, -1, &pos, &scale);
    for (int row = 0; row < ConsoleRows; ++row) {
        const char* text = ConsoleRowText(row);
        if (text == ConsoleScrollMarker)
            TextDrawCentredShadowed(0.75f, 0.75f, 0.75f, 1, 0, ConsoleWidth, text);
        else
            TextDrawShadowed(0.75f, 0.75f, 0.75f, 1, text);
        OverlayTranslate(&pos, 0, -1);
    }
    OverlayTranslate(&pos, 0, -ConsoleFieldGap);
    // The label box just holds "> ".
    float split = (TextWidth(ConsoleField.label) + 2 * WidgetBorder) / ConsoleWidth;
    MenuTextFieldDraw(&ConsoleField, MenuState.cursor == 0, pos, scale, ConsoleWidth, 0, split);
    OverlayEnd();
}
