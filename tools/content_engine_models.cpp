// The engine model files: one per bike class, and one model's own, found
// by the name search before its class default.
#include "tools/content.h"
#include "tools/content_sound_tables.h"

#include <string>

namespace {

struct ModelFile {
    const char* member;
    const char* pipe;
    const char* rest;
    const char* table;
};

// Each pipe's taps share a gain below 1 in sum, so the echoes die away.
const ModelFile ModelFiles[] = {
    {"default50.braap", "pipe 1.5 0.25 -0.7\n", "minrpm 1800\nlowtorque -1\nhightorque 3.5\n", ContentTwoStrokeTable},
    {"default125.braap", "pipe 1.6 0.3 -0.75\n", "minrpm 1600\nlowtorque -3\nhightorque 12\nbias 0 40\n",
     ContentTwoStrokeTable},
    {"default250.braap", "pipe 1.9 0.35 -0.75\n", "minrpm 1400\nlowtorque -5\nhightorque 24\n", ContentTwoStrokeTable},
    {"default250f.braap", "pipe 4.6 0.9 -0.8\n", "minrpm 1500\nlowtorque -4\nhightorque 17\nbias 0 35 -20 10\n",
     ContentFourStrokeTable},
    {"default450f.braap", "pipe 5.2 1.0 -0.85\n",
     "minrpm 1200\nlowtorque -6\nhightorque 33\nbias 0 60 -40 20\nscale 1 1.02\n", ContentFourStrokeTable},
    {"crf450.braap", "pipe 5.5 1.1 -0.7 0 11\npipe 3.0 0.4 -0.15 12 15\n",
     "minrpm 1300\nlowtorque -6\nhightorque 34\nbias 0 80 -50 30 -20\n", ContentFourStrokeTable},
};

} // namespace

void ContentEngineModels(DataArchive& archive)
{
    for (const ModelFile& file : ModelFiles) {
        std::string text = std::string("# Engine sound model\n") + file.pipe + file.rest + "soundtable " + file.table + "\n";
        ArchiveAddText(archive, file.member, text);
    }
}
