// trelmo_datagen ARCHIVE: writes the main game archive. The build runs it
// and takes the data-identity digest from the result.
#include "tools/content.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: trelmo_datagen ARCHIVE\n");
        return 2;
    }
    DataArchive archive;
    for (int i = 0; i < ContentProducerCount; ++i)
        ContentProducers[i].produce(archive);
    if (!ArchiveWriteFile(archive, argv[1]))
        GeneratorFail("cannot write '%s'", argv[1]);
    return 0;
}
