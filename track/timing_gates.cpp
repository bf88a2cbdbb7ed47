// Reading a track's "timing_gates" file: start places, checkpoints and the
// two lap lists, each checked against its limit.
#include "track/timing_gates.h"

#include "common/unit_math.h"
#include "track/track_files.h"
#include "track/track_objects.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/memory.h"
#include "common/program_values.h"
#include "platform/vosk_base.h"
#include "terrain/track_file_bounds.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Reads start places, checkpoints and lap lists in a fixed section order, and writes them in the
// same order. Places go straight into StartingGate, each with a statue; checkpoints and laps are
// gathered in a GatesRead and reach TimingGates only once they prove usable. Each section reader
// stops at the first item it cannot parse, which leaves the next section's word for WordRead. The
// line store is sized by the gate counts, so they must be set before it is allocated and kept
// until it is freed.
TimingGatesBlock TimingGates;
StartingGateBlock StartingGate;

namespace {

// The starting-gate statue stands this far in front of its place.
constexpr float StartGateAhead = 3.0f;

// gates counts the entries below LapNoSection, so it is at most count.
struct LapList {
    int32_t entries[LapEntryMax];
    int count;
    int gates;
};

// Holds the sections while they are checked. It must start zeroed, so that a lap section the file
// lacks counts as empty.
struct GatesRead {
    Checkpoint checkpoints[CheckpointMax];
    int checkpointCount;
    LapList laps[2];  // first, normal
};

int WordRead(DataFile* file, char word[81])
{
    // At the end of the file the word stays empty and matches no section name, so callers need not
    // look at the result. 80 characters and the end zero fill the 81 bytes.
    word[0] = 0;
    return DataFileScanf(file, " %80s ", word) == 1;
}

// Items past a section's limit are taken for the next section word, which
// then ends the reading; say why.
void LimitWarn(DataFile* file, const char* what, int limit)
{
    DataFileScanf(file, " ");
    int next = DataFilePeekc(file);
    // A further item starts with one of these characters, a section word with a letter. The test
    // for next > 0 keeps out the end of the file, and a zero byte, which strchr would find at the
    // string's end.
    if (next > 0 && strchr("[+-.0123456789", next))
        ConsolePrintf("Warning: 'timing_gates' holds more than %d %s; the rest is not read", limit, what);
}

float HeadingWrap(float heading)
{
    // Headings already in range come back untouched, so saving and loading does not shift them by
    // rounding.
    if (heading >= -PiDouble && heading <= PiDouble)
        return heading;
    // t counts whole turns from -pi, and its fraction is the place within the turn. For 3.5, t is
    // about 1.057; the fraction 0.057 gives 0.358 - 3.142 = -2.783, which is 3.5 less one turn.
    // floor makes it work for negative headings as well.
    double t = (heading + PiDouble) / (2 * PiDouble);
    return (float)((t - floor(t)) * 2 * PiDouble - PiDouble);
}

void PlacesRead(DataFile* file)
{
    int count = 0;
    // count moves on only for an accepted place, record for each one parsed, so a skipped place
    // leaves no gap in the array.
    for (int record = 0; count < RaceSlotCount; ++record) {
        StartPlace& p = StartingGate.places[count];
        float x, y, z, heading;
        if (DataFileScanf(file, " [ %f %f %f ] %f ", &x, &y, &z, &heading) != 4)
            break;
        const float place[4] = {x, y, z, heading};
        // The range is checked before the wrap, on the heading as the file gives it.
        if (!TrackRecordWithin(place, 4, "'timing_gates' start place", record + 1))
            continue;
        ++count;
        heading = HeadingWrap(heading);
        p = StartPlace{{x, y, z}, heading, 0, 0};
        // Ahead is the direction (-sin, -cos): at heading 0 the statue stands at z - 3, at pi/2 at
        // x - 3. y is passed as the height offset, so the gate stands that far above the terrain.
        p.statue = StatueCreate(x - StartGateAhead * sinf(heading), y, z - StartGateAhead * cosf(heading), heading,
                                "@startgate.kw", "@startgate.ppm", "@startgate.shp");
    }
    if (count == RaceSlotCount)
        LimitWarn(file, "start places", RaceSlotCount);
    StartingGate.count = count;
}

void CheckpointsRead(DataFile* file, GatesRead* read)
{
    int& count = read->checkpointCount;
    for (int record = count = 0; count < CheckpointMax; ++record) {
        Checkpoint& c = read->checkpoints[count];
        // Clears what a rejected record may have left in the slot, and sets alert, which the file
        // does not give, to 0.
        c = Checkpoint{};
        if (DataFileScanf(file, "%f [ %f %f %f ] [ %f %f %f ] ", &c.radius, &c.point[0], &c.point[1], &c.point[2],
                          &c.direction[0], &c.direction[1], &c.direction[2]) != 7)
            break;
        const float fields[7] = {c.radius,       c.point[0],     c.point[1],    c.point[2],
                                 c.direction[0], c.direction[1], c.direction[2]};
        // Adds 1 or 0: after a record out of range the next one is read into the same slot.
        count += TrackRecordWithin(fields, 7, "'timing_gates' checkpoint", record + 1);
    }
    if (count == CheckpointMax)
        LimitWarn(file, "checkpoints", CheckpointMax);
}

void LapRead(DataFile* file, LapList* lap)
{
    // count is raised only after an entry was read, since the break skips the increment.
    for (lap->count = 0, lap->gates = 0; lap->count < LapEntryMax; ++lap->count) {
        int32_t& entry = lap->entries[lap->count];
        if (DataFileScanf(file, "%d", &entry) != 1)
            break;
        // Counting the raw entries is sound because LapNormalise moves none across LapNoSection: a
        // negative entry counts here and becomes checkpoint 0, also a real gate.
        lap->gates += entry < LapNoSection;
    }
    if (lap->count == LapEntryMax)
        LimitWarn(file, "lap entries", LapEntryMax);
}

// Negative entries become checkpoint 0, entries past the checkpoints the
// last one; the switch-point mark stays.
void LapNormalise(LapList* lap, int checkpointCount)
{
    for (int i = 0; i < lap->count; ++i) {
        int32_t entry = lap->entries[i] < 0 ? 0 : lap->entries[i];
        int32_t mark = entry >= LapNoSection ? LapNoSection : 0;
        // With 12 checkpoints, -4 becomes 0, 40 becomes 11, 100003 stays and 100040 becomes
        // 100011. With no checkpoints the results mean nothing, but such lists are not published.
        int32_t e = entry % LapNoSection;
        if (e > checkpointCount - 1)
            e = checkpointCount - 1;
        lap->entries[i] = e + mark;
    }
}

void GatesPublish(const GatesRead& read)
{
    // Overwrites the pointers without freeing them, so TimingGatesFree must have run before.
    TimingGatesBlock& g = TimingGates;
    g.checkpointCount = read.checkpointCount;
    g.checkpoints = (Checkpoint*)MustMalloc(sizeof(Checkpoint) * (size_t)read.checkpointCount);
    memcpy(g.checkpoints, read.checkpoints, sizeof(Checkpoint) * (size_t)read.checkpointCount);
    g.firstLapCount = read.laps[0].count, g.firstLapGates = read.laps[0].gates;
    g.normalLapCount = read.laps[1].count, g.normalLapGates = read.laps[1].gates;
    // Both laps share one block: the normal lap starts at index firstLapCount.
    g.lapList = (int32_t*)MustMalloc(sizeof(int32_t) * (size_t)(g.firstLapCount + g.normalLapCount));
    memcpy(g.lapList, read.laps[0].entries, sizeof(int32_t) * (size_t)g.firstLapCount);
    memcpy(g.lapList + g.firstLapCount, read.laps[1].entries, sizeof(int32_t) * (size_t)g.normalLapCount);

    // TimingSectionCount reads the gate counts just stored in TimingGates. 10 first-lap and 12
    // normal-lap gates make 22 sections.
    int sections = TimingSectionCount();
    g.lines.slots = (LineSlot*)MustCalloc((size_t)sections * LineSlotsPerSection, sizeof(LineSlot));
    g.lines.chosenIds = (int32_t*)MustCalloc((size_t)sections * LineSkillCount, sizeof(int32_t));
    g.lines.idCounter = 0;
    for (int i = 0; i < sections * LineSlotsPerSection; ++i)
        LineSlotReset(&g.lines.slots[i]);
}

void GatesWriteRecords(DataFile* stream)
{
    if (StartingGate.count > 0) {
        DataFilePuts(stream, "startinggate:\n");
        for (int i = 0; i < StartingGate.count; ++i) {
            // slat and statue are not written: slat is race state, and the statue is made again on
            // reading.
            const StartPlace& p = StartingGate.places[i];
            DataFilePrintf(stream, "[%f %f %f]", p.position[0], p.position[1], p.position[2]);
            DataFilePrintf(stream, " %f\n", p.heading);
        }
    }
    const TimingGatesBlock& g = TimingGates;
    if (g.checkpointCount > 0) {
        DataFilePuts(stream, "checkpoints:\n");
        for (int i = 0; i < g.checkpointCount; ++i) {
            const Checkpoint& c = g.checkpoints[i];
            DataFilePrintf(stream, "%f ", c.radius);
            DataFilePrintf(stream, "[%f %f %f]", c.point[0], c.point[1], c.point[2]);
            DataFilePuts(stream, " ");
            DataFilePrintf(stream, "[%f %f %f]", c.direction[0], c.direction[1], c.direction[2]);
            DataFilePuts(stream, "\n");
        }
    }
    const struct {
        const char* word;
        const int32_t* entries;
        // With no gates published lapList is null and both counts are 0, so the loop below skips
        // both laps.
        int count;
    } laps[] = {{"firstlap:\n", g.lapList, g.firstLapCount},
                {"normallap:\n", g.lapList + g.firstLapCount, g.normalLapCount}};
    for (const auto& lap : laps) {
        if (lap.count <= 0)
            continue;
        DataFilePuts(stream, lap.word);
        for (int i = 0; i < lap.count; ++i)
            DataFilePrintf(stream, "%d ", lap.entries[i]);
        DataFilePuts(stream, "\n");
    }
}

} // namespace

void TimingGatesFree()
{
    TimingGatesBlock& g = TimingGates;
    // The slots' points go first, while the slots and the gate counts that bound this loop are
    // still there.
    if (g.lines.slots)
        for (int i = 0; i < TimingSectionCount() * LineSlotsPerSection; ++i)
            free(g.lines.slots[i].points);
    free(g.checkpoints);
    free(g.lapList);
    free(g.lines.slots);
    free(g.lines.chosenIds);
    // Null pointers and zero counts make a second call harmless and let GatesPublish start clean.
    g = TimingGatesBlock{};
}

void TimingGatesRead(const char* path)
{
    // Both are emptied before the file is opened, so a missing file does not leave the last
    // track's gates or places behind.
    TimingGatesFree();
    StartingGate.count = 0;
    DataFileHolder file(TrackFileRead(path));
    if (!file)
        return;
    char word[81];
    WordRead(file.get(), word);
    if (strcmp(word, "startinggate:") == 0) {
        PlacesRead(file.get());
        WordRead(file.get(), word);
    }
    // The checkpoints section is required; start places read before it are kept.
    if (strcmp(word, "checkpoints:") != 0)
        return;
    auto* read = (GatesRead*)MustCalloc(1, sizeof(GatesRead));
    CheckpointsRead(file.get(), read);
    WordRead(file.get(), word);
    if (strcmp(word, "firstlap:") == 0) {
        LapRead(file.get(), &read->laps[0]);
        WordRead(file.get(), word);
    }
    if (strcmp(word, "normallap:") == 0)
        LapRead(file.get(), &read->laps[1]);
    for (LapList& lap : read->laps)
        LapNormalise(&lap, read->checkpointCount);

    // A lap made up only of entries of 100000 or more has no gates and fails here. TimingGates
    // then stays empty, as TimingGatesFree left it.
    if (read->checkpointCount && read->laps[0].count && read->laps[1].count && read->laps[0].gates &&
        read->laps[1].gates) {
        GatesPublish(*read);
        if (DebugLevel >= 1)
            VoskLog("Found %d timing gates, first lap has %d gates, normal lap has %d\n", TimingGates.checkpointCount,
                    TimingGates.firstLapCount, TimingGates.normalLapCount);
    }
    // GatesPublish made its own copies, so this goes whether or not the gates were published.
    free(read);
}

int TimingGatesWriteFolder(const char* folder) { return TrackFileWrite(folder, "timing_gates", GatesWriteRecords); }
