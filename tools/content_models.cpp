// Storing the generator's models in the archive under their data names.
#include "tools/content_models.h"

#include "tools/kw_writer.h"
#include "tools/mesh_simplify.h"

#include <cstdio>

std::string ContentMemberName(const char* dataName)
{
    if (!dataName || dataName[0] != '@' || !dataName[1])
        GeneratorFail("asset name '%s' is not a data name", dataName ? dataName : "(null)");
    return dataName + 1;
}

namespace {

void AddKw(DataArchive& archive, const std::string& member, const MeshModel& model)
{
    std::string text = KwModelText(model);
    ArchiveAddGzip(archive, member + ".gz", {(const unsigned char*)text.data(), text.size()});
}

} // namespace

void ContentAddModel(DataArchive& archive, const char* dataName, const MeshModel& model, ContentDetail detail)
{
    std::string member = ContentMemberName(dataName);
    AddKw(archive, member, model);
    size_t dot = member.rfind('.');
    if (dot == std::string::npos)
        return;
    // Level n is drawn from 2^n ft on, so its cells look as small at its
    // threshold as every level's do at theirs, and smaller farther away.
    for (int level = ContentModelFirstLevel; level <= ContentModelLastLevel; ++level) {
        float threshold = (float)(1 << level);
        MeshModel coarser = MeshSimplified(model, threshold / detail.cellsPerThreshold);
        if (level >= detail.onePartFrom)
            coarser = MeshOnePart(coarser);
        if (coarser.parts.empty())
            break;
        char suffix[16];
        snprintf(suffix, sizeof suffix, "_lod%d", level);
        AddKw(archive, member.substr(0, dot) + suffix + member.substr(dot), coarser);
    }
}
