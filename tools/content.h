// The generator's content producers. Each adds its members to the main
// archive; the table in content_table.cpp runs them in the order of
// content_list.h, which fixes the archive's member order.
#pragma once

#include "tools/archive_writer.h"

struct ContentProducer {
    const char* name;
    void (*produce)(DataArchive& archive);
};

extern const ContentProducer ContentProducers[];
extern const int ContentProducerCount;

// A track writer's file (TimingGatesWriteFolder and the like), written into
// a scratch folder and read back.
ByteVector TrackFileBytes(int (*write)(const char* folder), const char* file);
