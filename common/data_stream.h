// The DataFile record and its gzip decoder, shared by the stream files.
#pragma once

#include "common/data_file.h"

#include <cstdint>
#include <cstdio>
#include <zlib.h>

constexpr int32_t DataFileSizeUnlimited = 2147483647;
constexpr int GzipInputBytes = 16384;
constexpr int GzipOutputBytes = 1024;

struct DataFile {
    FILE* file;
    int32_t baseOffset;    // of the data in the file
    int32_t sizeLimit;     // bytes that may be taken from the source
    int32_t position;      // bytes taken since the open (decoded for gzip)
    int32_t pushedBack;    // -1 or the byte the next read returns
    int gzip;
    int32_t folder;        // the search folder the bytes come from; -1 for a plain path
    int32_t compressedSize;
    int32_t compressedConsumed;
    int streamEnd;         // the deflate data ended, or was cut or corrupt
    z_stream inflate;
    unsigned char* readPointer;  // next decoded byte to hand out
    unsigned char input[GzipInputBytes];
    unsigned char output[GzipOutputBytes];
    int writeError;          // errno of the first failed write, else 0
    char* replaceTarget;     // a replacing stream's target path, else null
    char* replaceTemporary;  // and the temporary it writes
};

// On a record positioned at a gzip member whose length is in sizeLimit:
// checks and steps over the header and starts raw inflate. 1 on success.
int GzipBegin(DataFile* stream);
// Up to count decoded bytes; fewer only at the end of the data.
int GzipRead(DataFile* stream, unsigned char* buffer, int count);
void GzipEnd(DataFile* stream);

// plainRegular: a plain path opens only as a regular file, as data names do.
int DataFileOpenInto(DataFile* stream, const char* nameOrPath, const char* mode, int plainRegular = 0);
