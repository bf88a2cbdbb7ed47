// Skins: recoloured copies of the generated riding gear, helmet, wheel and
// bike textures, which the settings' skin catalogue offers as options. One
// flat normal map shows that maps beside a skin are not options.
#include "tools/content.h"
#include "common/unit_math.h"
#include "tools/content_models.h"
#include "tools/content_textures.h"

#include "bike/bike_info.h"
#include "settings/bike_names.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

// Turns every colour about the grey axis, so white, grey and black stay.
RasterImage HueTurned(RasterImage canvas, float degrees)
{
    float a = degrees * Pi / 180, c = cosf(a), s = sinf(a) * sqrtf(1.0f / 3);
    float same = c + (1 - c) / 3, minus = (1 - c) / 3 - s, plus = (1 - c) / 3 + s;
    for (RasterColour& p : canvas.pixels) {
        RasterColour q = {same * p.r + minus * p.g + plus * p.b, plus * p.r + same * p.g + minus * p.b,
                    minus * p.r + plus * p.g + same * p.b};
        p = {std::clamp(q.r, 0.0f, 1.0f), std::clamp(q.g, 0.0f, 1.0f), std::clamp(q.b, 0.0f, 1.0f)};
    }
    return canvas;
}

// The wheels are grey all over: a tint colours rims and hubs alike.
RasterImage Tinted(RasterImage canvas, RasterColour tint)
{
    for (RasterColour& p : canvas.pixels)
        p = {std::min(p.r * tint.r, 1.0f), std::min(p.g * tint.g, 1.0f), std::min(p.b * tint.b, 1.0f)};
    return canvas;
}

void AddSkin(DataArchive& archive, const std::string& name, const RasterImage& canvas)
{
    ArchiveAdd(archive, ContentMemberName(("@" + name + ".png").c_str()), CanvasPng(canvas));
}

} // namespace

void ContentSkins(DataArchive& archive)
{
    const float turns[] = {120, 240, 60};
    RasterImage gear = ContentRidingGearTexture(), helmet = ContentHelmetTexture();
    for (int k = 0; k < 3; ++k) {
        AddSkin(archive, "rider_body-alt" + std::to_string(k + 1), HueTurned(gear, turns[k]));
        AddSkin(archive, "rider_head-alt" + std::to_string(k + 1), HueTurned(helmet, turns[k]));
    }
    AddSkin(archive, "rider_body-alt1_norm", RasterMake(64, 64, {0.5f, 0.5f, 1.0f}));

    RasterImage wheels = ContentWheelTexture();
    AddSkin(archive, "wheels-alt1", Tinted(wheels, {1.9f, 1.5f, 0.6f}));
    AddSkin(archive, "wheels-alt2", Tinted(wheels, {0.7f, 1.1f, 2.2f}));

    // Each skin prefix once, from the first bike that has it; the 50 cc
    // bikes come after the 125s whose skins they share.
    std::set<std::string> done;
    for (int i = 0; i < BikeModelCount; ++i) {
        std::string prefix = BikeSkinPrefix(i);
        const BikeInfo* info = BikeInfoFind(BikeModelOptions[i]);
        if (!info || !done.insert(prefix).second)
            continue;
        RasterImage bike = ContentBikeTexture(info->defaultBikeTexture);
        AddSkin(archive, prefix + "alt1", HueTurned(bike, 120));
        AddSkin(archive, prefix + "alt2", HueTurned(bike, 240));
    }
}
