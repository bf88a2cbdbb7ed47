// The "flaggers" file: the starter, the lap-board holder and the marshals,
// each a billboard whose picture the scene renderer changes.
#include "track/track_objects.h"
#include "track/track_files.h"

#include "common/data_file.h"
#include "media/texture.h"
#include "terrain/track_file_bounds.h"

#include <algorithm>

// Reads the flag people in file order: starter, lap-board holder, then marshals until the records
// end. Each gets a billboard, and its record keeps that billboard's index with the textures to
// switch between. An index of -1 means there is no such person. If either leader can't be read,
// the marshals are not reached, since their place in the file follows from the leaders.
DynArray Flaggers;
StartFlaggerRecord StartFlagger = {-1, {}, {}, {}, 1.0f};
LapFlaggerRecord LapFlagger = {-1, {}};

namespace {

using Name = char[1024];

// Names that may not be loaded give texture 0.
unsigned int NameTexture(const char* name) { return TrackNameLoadable(name) ? TextureLoad(name) : 0; }

// The billboard and pictures of the starter or lap-board holder: the first
// name makes the billboard. 0 when a name is missing.
int PicturesRead(DataFile* file, const float at[3], float size, float size2, int* billboard, unsigned int* pictures,
                 int count)
{
    Name name;
    if (DataFileScanf(file, " %1023s ", name) != 1)
        return 0;
    *billboard = BillboardCreate(at[0], at[1], at[2], size, size2, name);
    // BillboardCreate has already loaded the first picture, so its texture is taken from there.
    pictures[0] = BillboardAt(*billboard)->texture;
    for (int i = 1; i < count; ++i) {
        if (DataFileScanf(file, " %1023s ", name) != 1)
            return 0;
        pictures[i] = NameTexture(name);
    }
    return 1;
}

// 1 when the starter and the lap-board holder were read whole.
int LeadersRead(DataFile* file)
{
    StartFlaggerRecord& s = StartFlagger;
    float size, size2;
    int got = DataFileScanf(file, " [ %f %f %f ] [ %f %f %f ] %f %f %f ", &s.a[0], &s.a[1], &s.a[2], &s.b[0],
                            &s.b[1], &s.b[2], &size, &size2, &s.walkSeconds);
    const float leader[9] = {s.a[0], s.a[1], s.a[2], s.b[0], s.b[1], s.b[2], size, size2, s.walkSeconds};
    // Checked before PicturesRead, so values out of range make no billboard.
    if (got == 9 && !TrackRecordWithin(leader, 9, "'flaggers' starter", 1))
        return 0;
    // The names are read once all nine numbers are in, as the || stops at a short count.
    if (got != 9 || !PicturesRead(file, s.a, size, size2, &s.billboard, s.poses, StartFlaggerPoses)) {
        // With all nine numbers read, the failure was a missing name, and 1 is passed in place of
        // the full count.
        TrackRecordsEnd(file, got == 9 ? 1 : got, "flaggers");
        return 0;
    }
    float at[3];
    got = DataFileScanf(file, " [ %f %f %f ] %f %f ", &at[0], &at[1], &at[2], &size, &size2);
    const float holder[5] = {at[0], at[1], at[2], size, size2};
    if (got == 5 && !TrackRecordWithin(holder, 5, "'flaggers' lap-board holder", 1))
        return 0;
    // Same order as for the starter: numbers, range, then pictures.
    if (got != 5 || !PicturesRead(file, at, size, size2, &LapFlagger.billboard, LapFlagger.boards, LapFlaggerBoards)) {
        TrackRecordsEnd(file, got == 5 ? 1 : got, "flaggers");
        return 0;
    }
    return 1;
}

// A marshal is read whole before anything is made of it.
void MarshalsRead(DataFile* file, int checkpointCount)
{
    for (int record = 1;; record++) {
        float at[3], size, size2;
        int c[FlaggerCheckpoints];
        Name idle, alert;
        int got = DataFileScanf(file, " [ %f %f %f ] %f %f %d %d %d %d", &at[0], &at[1], &at[2], &size, &size2,
                                &c[0], &c[1], &c[2], &c[3]);
        // Adding the comparison's 0 or 1 rather than the scan's own result keeps an end of file
        // (-1) from lowering got. A whole marshal counts 11: nine numbers and two names.
        if (got == 9)
            got += DataFileScanf(file, " %1023s ", idle) == 1;
        if (got == 10)
            got += DataFileScanf(file, " %1023s ", alert) == 1;
        if (got != 11) {
            TrackRecordsEnd(file, got, "flaggers");
            return;
        }
        if (!TrackRecordCounted(record, "flaggers"))
            return;
        const float fields[5] = {at[0], at[1], at[2], size, size2};
        // Both names have been read by now, so the next round starts at the next marshal.
        if (!TrackRecordWithin(fields, 5, "'flaggers' marshal", record))
            continue;
        Flagger f{};
        // Keeps each index between -1 and the last checkpoint: with 5 checkpoints 9 becomes 4 and
        // -3 becomes -1. With none, all become -1.
        for (int i = 0; i < FlaggerCheckpoints; ++i)
            f.checkpoints[i] = std::max(-1, std::min(c[i], checkpointCount - 1));
        f.billboard = BillboardCreate(at[0], at[1], at[2], size, size2, idle);
        // The idle picture is the one the billboard was made with.
        f.idleTexture = BillboardAt(f.billboard)->texture;
        f.alertTexture = NameTexture(alert);
        TrackListAppend(&Flaggers, sizeof(Flagger), &f);
    }
}

} // namespace

void FlaggersRead(const char* path, int checkpointCount)
{
    // Reset before the file is opened, so a track without one doesn't keep the people of the track
    // before, whose billboard indices would no longer fit.
    StartFlagger = {-1, {}, {}, {}, 1.0f};
    LapFlagger = {-1, {}};
    Flaggers.count = 0;
    DataFileHolder file(TrackFileRead(path));
    if (!file)
        return;
    if (LeadersRead(file.get()))
        MarshalsRead(file.get(), checkpointCount);
}
