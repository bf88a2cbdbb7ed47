// A line store of rf first-lap and rl normal-lap sections over straight
// checkpoints, in the track folder "linetrack" of fresh search folders,
// with the log in a file of its own.
#pragma once

#include "common/memory.h"
#include "common/program_values.h"
#include "game/run_options.h"
#include "platform/vosk_base.h"
#include "robots/line_memory.h"
#include "terrain/terrain_values.h"
#include "tests/common/data_fixture.h"
#include "tests/support/platform_state.h"
#include "track/timing_gates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

struct LineStoreTest : testing::Test {
    DataFolders folders;
    TempDir logs;
    std::string logName = logs / "log.txt";
    std::optional<TestLog> logging;
    char folderName[16] = "linetrack";

    void SetUp() override
    {
        logging.emplace(logName);
        TrackName.folder = folderName;
        LineLoadedSkill = -1;
    }
    void TearDown() override
    {
        TimingGatesFree();
        TrackName.folder = nullptr;
        RunOptions.learn = 0;
        DebugLevel = 0;
        logging.reset();
    }
    // Real gates only: checkpoints 0 .. rf - 1 on the first lap, 0 .. rl - 1
    // on the normal lap.
    void Make(int rf, int rl)
    {
        TimingGatesFree();
        TimingGatesBlock& g = TimingGates;
        int checkpoints = rf > rl ? rf : rl;
        g.checkpointCount = checkpoints;
        g.checkpoints = (Checkpoint*)MustCalloc((size_t)checkpoints, sizeof(Checkpoint));
        g.lapList = (int32_t*)MustMalloc(sizeof(int32_t) * (size_t)(rf + rl));
        for (int i = 0; i < rf; ++i)
            g.lapList[i] = i;
        for (int i = 0; i < rl; ++i)
            g.lapList[rf + i] = i;
        g.firstLapCount = g.firstLapGates = rf;
        g.normalLapCount = g.normalLapGates = rl;
        g.lines.slots = (LineSlot*)MustCalloc((size_t)(rf + rl) * LineSlotsPerSection, sizeof(LineSlot));
        g.lines.chosenIds = (int32_t*)MustCalloc((size_t)(rf + rl) * LineSkillCount, sizeof(int32_t));
        for (int i = 0; i < (rf + rl) * LineSlotsPerSection; ++i)
            LineSlotReset(&g.lines.slots[i]);
    }
    LineSlot& Slot(int section, int i) { return LineSectionSlots(section)[i]; }
    // Gives the slot these points (a copy it owns).
    static void Points(LineSlot& slot, const std::vector<LinePoint>& points)
    {
        free(slot.points);
        slot.points = (LinePoint*)MustMalloc(sizeof(LinePoint) * (points.size() + 1));
        memcpy(slot.points, points.data(), sizeof(LinePoint) * points.size());
        slot.count = (int32_t)points.size();
    }
    // A straight line of count points from (x, z0) towards -z, step feet apart.
    static std::vector<LinePoint> Straight(float x, float z0, int count, float step = 10, float speed = 30)
    {
        std::vector<LinePoint> points;
        for (int i = 0; i < count; ++i)
            points.push_back({x, 0, z0 - step * (float)i, speed, 0});
        return points;
    }
    int Used(int section)
    {
        int used = 0;
        for (int i = 0; i < LineSlotsPerSection; ++i)
            used += Slot(section, i).count > 0;
        return used;
    }
    std::string FileOf(int skill) { return folders.UserFolder() + "linetrack/" + LineSkillFileNames[skill]; }
    void PutFile(int skill, const std::string& text)
    {
        folders.Put(0, std::string("linetrack/") + LineSkillFileNames[skill], text);
    }
    // The log's lines without their time stamps and its own opening lines.
    std::vector<std::string> LogLines()
    {
        VoskLogClose();
        std::vector<std::string> lines;
        std::istringstream in(ReadWholeFile(logName));
        for (std::string line; std::getline(in, line);) {
            size_t cut = line.find("] ");
            std::string text = cut == std::string::npos ? line : line.substr(cut + 2);
            if (text.rfind("Logfile ", 0) != 0 && text.rfind("VOSK ", 0) != 0)
                lines.push_back(text);
        }
        return lines;
    }
};
