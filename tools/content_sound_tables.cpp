// A four-stroke and a two-stroke "SOUNDTABLE" with their raw sample files:
// each cell's file holds a few recorded firings, synthesised here as
// decaying bursts whose tone hardens with rpm and load, each firing a
// little different from the last.
#include "tools/content.h"
#include "common/unit_math.h"
#include "tools/content_models.h"
#include "tools/content_sound_tables.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int FiringSamples = 1024;

struct CellPlan {
    int cycles;
    const char* remap;  // the cell's remap list before its -1
};

struct TablePlan {
    const char* name;
    const char* samplePrefix;
    bool twoStroke;
    std::vector<float> rpm;
    std::vector<float> load;
    std::vector<CellPlan> cells;  // row by row
};

// A small fixed generator, so every run makes the same bytes.
struct Lcg {
    uint32_t state;
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        return (double)(state >> 8) / 16777216.0 * 2.0 - 1.0;
    }
};

// One firing: a pressure pulse ringing at a few harmonics of the firing
// period, brighter at high rpm and load, with a little exhaust hiss.
double FiringSample(double x, double brightness, double load, bool twoStroke, double jitter, Lcg& noise)
{
    double decay = std::exp(-(twoStroke ? 7.0 : 4.5) * x);
    double base = twoStroke ? 2.0 : 1.0;
    double tone = std::sin(2 * PiDouble * base * x + jitter) + 0.55 * std::sin(2 * PiDouble * base * 3 * x + 0.7) +
                  brightness * 0.35 * std::sin(2 * PiDouble * base * (7 + 4 * load) * x + 1.3 * jitter);
    double bark = x < 0.08 ? (1 - x / 0.08) * std::sin(2 * PiDouble * 40 * x) : 0.0;
    double hiss = (0.04 + 0.1 * load) * noise.Next();
    return (0.3 + 0.55 * load) * (decay * tone * 0.6 + bark * (0.3 + 0.5 * load)) + hiss * decay;
}

ByteVector SampleFile(const TablePlan& plan, int row, int column, int cycles)
{
    ByteVector bytes;
    Lcg noise{(uint32_t)(row * 977 + column * 131 + (plan.twoStroke ? 7 : 3))};
    double brightness = (double)row / (double)(plan.rpm.size() - 1);
    double load = plan.load[(size_t)column];
    for (int firing = 0; firing < cycles; ++firing) {
        double jitter = 0.35 * std::sin(firing * 2.1 + row);
        double strength = 1.0 - 0.12 * ((firing * 5 + row) % 3);
        for (int i = 0; i < FiringSamples; ++i) {
            double x = (double)i / FiringSamples;
            double v = strength * FiringSample(x, brightness, load, plan.twoStroke, jitter, noise);
            long value = std::lround(std::fmax(-1.0, std::fmin(1.0, v)) * 26000.0);
            bytes.push_back((unsigned char)(value & 0xFF));
            bytes.push_back((unsigned char)((value >> 8) & 0xFF));
        }
    }
    return bytes;
}

void TableAdd(DataArchive& archive, const TablePlan& plan)
{
    std::string text = "SOUNDTABLE " + std::to_string(plan.rpm.size()) + " " + std::to_string(plan.load.size()) + "\n";
    for (float rpm : plan.rpm)
        text += std::to_string((int)rpm) + " ";
    text += "\n";
    for (float load : plan.load)
        text += std::to_string(load).substr(0, 4) + " ";
    text += "\n";
    for (size_t r = 0; r < plan.rpm.size(); ++r)
        for (size_t c = 0; c < plan.load.size(); ++c) {
            const CellPlan& cell = plan.cells[r * plan.load.size() + c];
            std::string sample =
                std::string(plan.samplePrefix) + "_" + std::to_string(r) + "_" + std::to_string(c) + ".raw";
            ArchiveAdd(archive, ContentMemberName(sample.c_str()), SampleFile(plan, (int)r, (int)c, cell.cycles));
            text += std::string(cell.remap) + (cell.remap[0] ? " " : "") + "-1 " + std::to_string(cell.cycles) + " " +
                    sample + "\n";
        }
    ArchiveAddText(archive, ContentMemberName(plan.name), text);
}

} // namespace

void ContentSoundTables(DataArchive& archive)
{
    TableAdd(archive, {ContentFourStrokeTable,
                       "@engine_four",
                       false,
                       {1500, 6000, 11000},
                       {0, 1},
                       {{1, ""}, {2, ""}, {2, ""}, {3, ""}, {4, "0 1 0 2 3"}, {4, ""}}});
    TableAdd(archive, {ContentTwoStrokeTable,
                       "@engine_two",
                       true,
                       {2500, 9500},
                       {0, 1},
                       {{1, ""}, {3, "2 1 0"}, {2, ""}, {3, ""}}});
}
