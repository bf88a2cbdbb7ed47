// Aliases: names that stand for other names, shared by every window.
#include "platform/vosk_input.h"
#include "platform/vosk_base.h"

#include <cstdlib>
#include <cstring>

namespace {

// Keeps a linked list of name and target pairs that VoskAlias adds to and VoskAliasResolve
// searches. Names are unique because VoskAlias walks the whole list before adding, so the first
// target given to a name stays.
struct VoskAliasEntry {
    VoskAliasEntry* next;
    const char* name;
    const char* target;
};

// Newest first; lives for the run.
VoskAliasEntry* VoskAliasList;

} // namespace

int VoskAlias(const char* name, const char* target)
{
    for (VoskAliasEntry* entry = VoskAliasList; entry; entry = entry->next) {
        if (strcmp(entry->name, name) == 0) {
            VoskLog("Second alias for '%s' ('%s') ignored\n", name, target);
            return 0;
        }
    }
    size_t nameBytes = strlen(name) + 1, targetBytes = strlen(target) + 1;
    // One block holds the entry and copies of both texts, so the caller's strings need not outlive
    // the call.
    auto* entry = (VoskAliasEntry*)malloc(sizeof(VoskAliasEntry) + nameBytes + targetBytes);
    if (!entry) {
        VoskLog("Can't alias %s to %s -- out of memory\n", name, target);
        return 0;
    }
    char* texts = (char*)(entry + 1);
    memcpy(texts, name, nameBytes);
    memcpy(texts + nameBytes, target, targetBytes);
    entry->name = texts;
    entry->target = texts + nameBytes;
    entry->next = VoskAliasList;
    VoskAliasList = entry;
    return 1;
}

const char* VoskAliasResolve(const char* name)
{
    for (VoskAliasEntry* entry = VoskAliasList; entry; entry = entry->next) {
        if (strcmp(entry->name, name) == 0)
            return entry->target;
    }
    // An unknown name comes back as the caller's own pointer; a target found above is not looked
    // up again.
    return name;
}
