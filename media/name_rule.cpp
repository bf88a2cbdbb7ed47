/*
 * Applies the texture name test to media names and reports each non-null refusal.
 */
#include "media/name_rule.h"

#include "common/console.h"
#include "media/texture.h"

int MediaNameLoadable(const char* name)
{
    if (!name)
        return 0;
    if (TextureNameIsAcceptable(name))
        return 1;
    ConsolePrintf("Warning: refused name '%.900s'", name);
    return 0;
}
