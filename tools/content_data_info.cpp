// A short note that names the data release; the archive is never empty.
#include "tools/content.h"

void ContentDataInfo(DataArchive& archive)
{
    ArchiveAddText(archive, "data_info.txt",
                   "Trelmo game data\n"
                   "Made by trelmo_datagen from the Trelmo sources; every byte is generated.\n");
}
