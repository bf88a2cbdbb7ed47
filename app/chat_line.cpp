// The console line's keys: Enter hands the line to ChatCommand, Up and Down
// walk the history, Page Up and Down scroll the view; the rest edits.
#include "app/chat_command.h"
#include "app/menu_screens.h"
#include "ui/menu_state.h"
#include "ui/widget_input.h"

#include <algorithm>
#include <cstring>

ChatHistoryRecord ChatHistory = {{}, 1, 0};

namespace {

// At most the field's length of text, terminated.
void EntrySet(char* entry, const char* text)
{
    size_t n = strnlen(text, ConsoleFieldMax);
    memmove(entry, text, n);
    entry[n] = 0;
}

void HistoryShow(int position)
{
    EntrySet(ChatHistory.entries[ChatHistory.position], ConsoleField.buffer);
    ChatHistory.position = position;
    MenuTextFieldSetString(&ConsoleField, ChatHistory.entries[position]);
    ConsoleField.cursor = (int)strlen(ConsoleField.buffer);
}

void LineFinish()
{
    char line[ConsoleFieldMax + 1];
    EntrySet(line, ConsoleField.buffer);
    if (!ChatCommand(line))
        return;
    ChatHistoryRecord& h = ChatHistory;
    EntrySet(h.entries[0], line);
    h.count = std::min(h.count + 1, ChatHistoryMax);
    for (int e = h.count - 1; e >= 1; --e)
        EntrySet(h.entries[e], h.entries[e - 1]);
    h.entries[0][0] = 0;
    h.position = 0;
    MenuTextFieldSetString(&ConsoleField, "");
    ConsoleField.cursor = 0;
}

} // namespace

void ChatLineInput(VoskInputCode code)
{
    if (code == MenuKeys.enter || code == MenuKeys.keypadEnter)
        LineFinish();
    else if (code == MenuKeys.up)
        HistoryShow(std::min(ChatHistory.position + 1, ChatHistory.count - 1));
    else if (code == MenuKeys.down)
        HistoryShow(std::max(ChatHistory.position - 1, 0));
    else if (code == MenuKeys.pageUp)
        ConsoleScroll = std::min(ConsoleScroll + 1, ConsoleScrollMax);
    else if (code == MenuKeys.pageDown)
        ConsoleScroll = std::max(ConsoleScroll - 1, 0);
    else
        MenuTextFieldInput(&ConsoleField, code);
}
