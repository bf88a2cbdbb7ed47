// A track writer's file, written into a scratch folder and read back.
#include "tools/content.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Runs a track writer on a fresh scratch folder, loads the one named file it left there into
// memory and deletes the folder. The writer reports failure by returning 0.
ByteVector TrackFileBytes(int (*write)(const char* folder), const char* file)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "trelmo-datagen-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        GeneratorFail("can't make a scratch folder for '%s'", file);
    std::filesystem::path folder = pattern;
    if (!write(folder.c_str()))
        GeneratorFail("can't write '%s'", file);
    FILE* f = fopen((folder / file).c_str(), "rb");
    ByteVector bytes;
    // c is an int so that a byte of 255 stays distinct from EOF.
    for (int c; f && (c = fgetc(f)) != EOF;)
        bytes.push_back((unsigned char)c);
    if (f)
        fclose(f);
    std::filesystem::remove_all(folder);
    return bytes;
}
