// Storing the generator's models in the archive under their data names.
#include "tools/content_models.h"

#include "tools/kw_writer.h"

std::string ContentMemberName(const char* dataName)
{
    if (!dataName || dataName[0] != '@' || !dataName[1])
        GeneratorFail("asset name '%s' is not a data name", dataName ? dataName : "(null)");
    return dataName + 1;
}

void ContentAddModel(DataArchive& archive, const char* dataName, const MeshModel& model)
{
    std::string text = KwModelText(model);
    ArchiveAddGzip(archive, ContentMemberName(dataName) + ".gz", {(const unsigned char*)text.data(), text.size()});
}
