// Finding a bike's models and maps by texture variant: a texture named
// "@kx250f-blue-team.png" dresses the bike in the "-blue" models and looks
// for its own normal and specular maps before the model's.
#include "bike/bike.h"

#include "common/console.h"
#include "common/memory.h"
#include "media/gl_caps.h"
#include "media/model.h"
#include "media/texture.h"

#include <cstring>

namespace {

// The first aLength bytes of a, the first bLength of b, then all of c.
char* Join(const char* a, size_t aLength, const char* b, size_t bLength, const char* c)
{
    size_t cLength = strlen(c);
    char* out = (char*)MustMalloc(aLength + bLength + cLength + 1);
    memcpy(out, a, aLength);
    memcpy(out + aLength, b, bLength);
    memcpy(out + aLength + bLength, c, cLength + 1);
    return out;
}

// name with its extension (from its last '.') swapped for each ending in
// turn; the first that loads.
unsigned MapLoadFrom(const char* name, const char* const endings[3])
{
    const char* dot = name ? strrchr(name, '.') : nullptr;
    if (!dot)
        return 0;
    for (int k = 0; k < 3; k++) {
        char* candidate = NameSwapSuffix(name, dot, endings[k]);
        unsigned texture = TextureLoad(candidate);
        free(candidate);
        if (texture)
            return texture;
    }
    return 0;
}

unsigned MapLoad(const char* name, const char* second, const char* const endings[3])
{
    if (unsigned texture = MapLoadFrom(name, endings))
        return texture;
    return MapLoadFrom(second, endings);
}

} // namespace

char* NameSwapSuffix(const char* name, const char* suffix, const char* replacement)
{
    size_t length = strlen(name), suffixLength = strlen(suffix);
    if (suffixLength > length || strcmp(name + length - suffixLength, suffix) != 0)
        return nullptr;
    return Join(name, length - suffixLength, "", 0, replacement);
}

char* VariantModelName(const char* base, const char* texture, const char* suffix)
{
    const char* dot = strrchr(base, '.');
    if (!dot || strchr(dot, '/'))
        return nullptr;
    const char* slash = strrchr(texture, '/');
    const char* file = slash ? slash + 1 : texture;
    const char* first = strchr(file, '-');
    const char* second = first ? strchr(first + 1, '-') : nullptr;
    if (!second)
        return nullptr;
    return Join(base, (size_t)(dot - base), first, (size_t)(second - first), suffix);
}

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
            char* beside = Join(texture, (size_t)(textureSlash + 1 - texture), "", 0, file);
            found = ModelLoad(beside);
            if (!found && warn)
                ConsolePrintf("Warning: Can't load %.450s or %.450s", variant, beside);
            free(beside);
        } else if (warn) {
            ConsolePrintf("Warning: Can't load %.900s", variant);
        }
    }
    free(variant);
    return found;
}

unsigned NormalMapLoad(const char* name, const char* second)
{
    if (GlCaps.fragmentShader && GlCaps.textureUnits < 2)
        return 0;
    static const char* const endings[3] = {"_norm.seq", "_norm.png", "_norm.ppm"};
    return MapLoad(name, second, endings);
}

unsigned SpecularMapLoad(const char* name, const char* second)
{
    if (GlCaps.fragmentShader && GlCaps.textureUnits < 3)
        return 0;
    static const char* const endings[3] = {"_spec.seq", "_spec.png", "_spec.ppm"};
    return MapLoad(name, second, endings);
}
