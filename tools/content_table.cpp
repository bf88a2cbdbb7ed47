// The table of every content producer, built from the content list.
#include "tools/content.h"

#define CONTENT(function) void function(DataArchive& archive);
#include "tools/content_list.h"
#undef CONTENT

const ContentProducer ContentProducers[] = {
#define CONTENT(function) {#function, function},
#include "tools/content_list.h"
#undef CONTENT
};

const int ContentProducerCount = sizeof ContentProducers / sizeof ContentProducers[0];
