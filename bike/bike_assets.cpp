// Finding a bike's models by texture variant: a texture named
// "@kx250f-blue-team.png" dresses the bike in the "-blue" models.
#include "bike/bike.h"

#include "common/console.h"
#include "media/model.h"
#include "media/texture_names.h"

#include <cstdlib>
#include <cstring>
#include <string>

ModelPart* BikeModelLoad(const char* model, const char* texture, int warn)
{
    char* variant = texture ? VariantModelName(model, texture, ".kw") : nullptr;
    if (!variant) {
        ModelPart* plain = ModelLoad(model);
        if (!plain && warn)
            ConsolePrintf("Warning: Can't load %.900s", model);
        return plain;
    }
    ModelPart* found = ModelLoad(variant);
    if (!found) {
        const char* textureSlash = strrchr(texture, '/');
        if (textureSlash) {
            // The variant's file name in the texture's own folder.
            const char* variantSlash = strrchr(variant, '/');
            const char* file = variantSlash ? variantSlash + 1 : (variant[0] == '@' ? variant + 1 : variant);
            std::string beside = std::string(texture, (size_t)(textureSlash + 1 - texture)) + file;
            found = ModelLoad(beside.c_str());
            if (!found && warn)
                ConsolePrintf("Warning: Can't load %.450s or %.450s", variant, beside.c_str());
        } else if (warn) {
            ConsolePrintf("Warning: Can't load %.900s", variant);
        }
    }
    free(variant);
    return found;
}
