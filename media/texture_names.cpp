// The names a texture variant leads to: "@kx250f-blue-team.png" picks the
// "-blue" models and looks for its own normal and specular maps before
// the model's.
#include "media/texture_names.h"

#include "common/memory.h"
#include "common/strings.h"
#include "media/gl_caps.h"
#include "media/texture.h"

#include <cstdlib>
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
