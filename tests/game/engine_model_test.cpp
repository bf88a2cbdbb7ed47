/*
 * Checks how an engine model is put together, from the built-in template for a bike class, through
 * the text lines that change it, to the file chosen for a bike's graphics name. The first three
 * tests work on the model alone: they look up a template, copy it, apply one line and compare the
 * copy with the template. The later ones write .braap files into a temporary user folder and go
 * through the file search and the full load into a sound. Minimum rpm often serves as the mark of
 * which file or line took effect, since every template checked here has 1000.
 */
#include "tests/game/engine_sound_fixture.h"
#include "tests/support/hostile_bytes.h"

#include "common/data_file.h"
#include "game/engine_sound.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

// A four-stroke fires once in two revolutions, hence 0.5 firings per revolution against 1 for a
// two-stroke. The tap gains are a total shared over 16 taps: -0.85 / 16 = -0.053125 and -0.75 / 16
// = -0.046875. The 50 differs from the other two-strokes only in its lower high torque.
TEST(EngineModel, TemplatesByClassWithTheirPipes)
{
    struct Case {
        const char* bikeClass;
        const char* table;
        float firings, low, high;
        int firstTap, lastTap;
        float tapGain;
    } cases[] = {
        {"450f", "default_four_stroke", 0.5f, -2.5f, 2.5f, 386, 315, -0.053125f},
        {"250f", "default_four_stroke", 0.5f, -2.5f, 2.5f, 386, 315, -0.053125f},
        {"50", "default_two_stroke", 1.0f, -3.5f, 1.5f, 135, 112, -0.046875f},
        {"125", "default_two_stroke", 1.0f, -3.5f, 3.5f, 135, 112, -0.046875f},
        {"500", "default_two_stroke", 1.0f, -3.5f, 3.5f, 135, 112, -0.046875f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bikeClass);
        const EngineModel& model = *EngineModelTemplate(c.bikeClass);
        EXPECT_STREQ(model.table->name, c.table);
        EXPECT_EQ(model.firingsPerRevolution, c.firings);
        EXPECT_EQ(model.lowTorque, c.low);
        EXPECT_EQ(model.highTorque, c.high);
        EXPECT_EQ(model.minimumRpm, 1000.0f);
        // Delays are compared as whole samples. They may not rise from one tap to the next, so the
        // front is the longest and the back the shortest.
        std::vector<int> taps = TapSamples(model);
        EXPECT_EQ(taps.front(), c.firstTap);
        EXPECT_EQ(taps.back(), c.lastTap);
        for (int t = 1; t < EngineModelTaps; ++t)
            EXPECT_LE(taps[t], taps[t - 1]);
        for (float gain : model.tapGain)
            EXPECT_FLOAT_EQ(gain, c.tapGain);
        EXPECT_EQ(model.biasCount, 1);
        EXPECT_EQ(model.bias[0], 0.0f);
        EXPECT_EQ(model.scaleCount, 1);
        EXPECT_EQ(model.scale[0], 1.0f);
    }
}

// A pipe line gives the length in feet first, the gain third and the tap range last. One foot is
// about 77 samples, so 3 feet give 231. Range ends outside 0 to 15 are clamped, so "20 30" changes
// tap 15 alone, and a range that runs backwards, "9 2", changes just its first tap. With the
// length alone, all 16 taps are set and share a gain of -0.85.
TEST(EngineModel, PipeLinesSetTheirTapsAndKeepTheRest)
{
    const EngineModel& base = *EngineModelTemplate("450f");
    struct Case {
        const char* line;
        int tap;            // a tap whose delay and gain are checked
        int samples;
        float gain;
        int changedFirst, changedLast;  // the taps that differ from the template
    } cases[] = {
        {"pipe 2", 0, 154, -0.85f / 16, 0, 15},
        {"pipe 2", 15, 83, -0.85f / 16, 0, 15},
        {"pipe 3 0 -1 4 4", 4, 231, -1.0f, 4, 4},
        {"pipe 3 0 -1 20 30", 15, 231, -1.0f, 15, 15},
        {"pipe 3 0 -1 -5 -2", 0, 231, -1.0f, 0, 0},
        {"pipe 3 0 -1 9 2", 9, 231, -1.0f, 9, 9},
        // Delays stay within the ring: a long pipe, a negative one.
        {"pipe 1000 0 -0.5 0 0", 0, 32767, -0.5f, 0, 0},
        {"pipe -4 0 -0.5 0 0", 0, 0, -0.5f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh copy for each case keeps one line's changes out of the next and leaves the
        // template as the reference for untouched taps.
        EngineModel model = base;
        EngineModelApplyLine(&model, c.line);
        EXPECT_EQ(TapSamples(model)[c.tap], c.samples);
        EXPECT_FLOAT_EQ(model.tapGain[c.tap], c.gain);
        // Taps outside the range must keep the template's exact values, so these are compared
        // without tolerance.
        for (int t = 0; t < EngineModelTaps; ++t)
            if (t < c.changedFirst || t > c.changedLast) {
                EXPECT_EQ(model.tapDelay[t], base.tapDelay[t]) << t;
                EXPECT_EQ(model.tapGain[t], base.tapGain[t]) << t;
            }
    }
}

// Pattern lines may be indented and are read up to the first word that is not a number, so "bias 5
// x 6" keeps only 5. A bare "bias" or "scale" leaves a count of zero here; the neutral value is
// put back only by the full load.
TEST(EngineModel, LineForms)
{
    const EngineModel& base = *EngineModelTemplate("250");
    struct Case {
        const char* line;
        float minimumRpm, lowTorque, highTorque;
        std::vector<float> bias, scale;
    } cases[] = {
        {"minrpm 1500\n", 1500, -3.5f, 3.5f, {0}, {1}},
        {"lowtorque -7", 1000, -7, 3.5f, {0}, {1}},
        {"hightorque 9 # strong", 1000, -3.5f, 9, {0}, {1}},
        // These three must start the line.
        {" minrpm 1500", 1000, -3.5f, 3.5f, {0}, {1}},
        {"\tlowtorque -7", 1000, -3.5f, 3.5f, {0}, {1}},
        {"# minrpm 1500", 1000, -3.5f, 3.5f, {0}, {1}},
        {"  bias 10 -20 30.5\n", 1000, -3.5f, 3.5f, {10, -20, 30.5f}, {1}},
        {"\tscale 1.5 0.5 # comment 2", 1000, -3.5f, 3.5f, {0}, {1.5f, 0.5f}},
        {"bias 5 x 6", 1000, -3.5f, 3.5f, {5}, {1}},
        {"bias", 1000, -3.5f, 3.5f, {}, {1}},
        {"scale\n", 1000, -3.5f, 3.5f, {0}, {}},
        {"biased 5", 1000, -3.5f, 3.5f, {0}, {1}},
        {"scales 5", 1000, -3.5f, 3.5f, {0}, {1}},
        // A number that is not finite voids its line.
        {"minrpm 1e999", 1000, -3.5f, 3.5f, {0}, {1}},
        {"hightorque -1e999", 1000, -3.5f, 3.5f, {0}, {1}},
        {"bias 1 1e999 2", 1000, -3.5f, 3.5f, {0}, {1}},
        {"something else", 1000, -3.5f, 3.5f, {0}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EngineModel model = base;
        EngineModelApplyLine(&model, c.line);
        EXPECT_EQ(model.minimumRpm, c.minimumRpm);
        EXPECT_EQ(model.lowTorque, c.lowTorque);
        EXPECT_EQ(model.highTorque, c.highTorque);
        // Only the counted part of the array is compared, so a wrong count fails as well as a
        // wrong value.
        EXPECT_EQ(std::vector<float>(model.bias, model.bias + model.biasCount), c.bias);
        EXPECT_EQ(std::vector<float>(model.scale, model.scale + model.scaleCount), c.scale);
        EXPECT_EQ(memcmp(model.tapDelay, base.tapDelay, sizeof base.tapDelay), 0);
    }

    // At most 100 pattern values; a pipe with a number that is not finite
    // changes no tap.
    EngineModel model = base;
    // Each value equals its index, so 99 in the last place shows that the first 100 were kept and
    // the other 20 dropped.
    std::string line = "bias";
    for (int i = 0; i < 120; ++i)
        line += " " + std::to_string(i);
    EngineModelApplyLine(&model, line.c_str());
    EXPECT_EQ(model.biasCount, 100);
    EXPECT_EQ(model.bias[99], 99.0f);
    EngineModelApplyLine(&model, "pipe 2 1e999");
    EXPECT_EQ(memcmp(model.tapDelay, base.tapDelay, sizeof base.tapDelay), 0);
}

TEST(EngineModel, ClassDefaultsByWholeClassText)
{
    EngineSoundFolders folders;
    // The file for class "x" does exist, so finding nothing for it shows that the class itself is
    // refused, not that a file is absent. Each file holds its own name, which tells which one was
    // opened.
    for (const char* name : {"default50", "default125", "default250", "default250f", "default450f", "defaultx"})
        folders.Put(std::string(name) + ".braap", name);
    struct Case {
        const char* bikeClass;
        const char* opened;  // null: nothing
    } cases[] = {
        {"50", "default50"},     {"125", "default125"}, {"250", "default250"}, {"250f", "default250f"},
        {"450f", "default450f"}, {"x", nullptr},        {"45", nullptr},       {"450fx", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bikeClass);
        DataFileHolder file(EngineSoundOpenClassDefault(c.bikeClass));
        if (!c.opened) {
            EXPECT_EQ(file, nullptr);
            continue;
        }
        ASSERT_NE(file, nullptr);
        char text[32] = "";
        DataFileGets(file.get(), text, sizeof text);
        EXPECT_STREQ(text, c.opened);
    }
}

// The search takes off the extension, then one '-' suffix at a time: m450-blue-x, m450-blue, m450,
// and last the class default. With no file at all the template's 1000 rpm stays.
TEST(EngineSoundLoad, NameSearchDropsSuffixesThenTakesTheClassDefault)
{
    EngineSoundFolders folders;
    // Each file tells itself apart by its minimum rpm.
    using Files = std::vector<std::pair<const char*, int>>;
    const Files all = {{"bikes/m450-blue-x", 1}, {"bikes/m450-blue", 2}, {"bikes/m450", 3}, {"default450f", 4}};
    struct Case {
        Files files;
        const char* graphics;
        float minimumRpm;
        const char* oversized = nullptr;  // this one a gzip member past the bound
    } cases[] = {
        {all, "@bikes/m450-blue-x.png", 1},
        {{all.begin() + 1, all.end()}, "@bikes/m450-blue-x.png", 2},
        {{all.begin() + 2, all.end()}, "@bikes/m450-blue-x.png", 3},
        {{all.begin() + 3, all.end()}, "@bikes/m450-blue-x.png", 4},
        {{}, "@bikes/m450-blue-x.png", 1000},
        // No '.' in the last component: straight to the default.
        {all, "@bikes/m450", 4},
        {{{"bikes.v2/m450", 5}, {"default450f", 4}}, "@bikes.v2/m450", 4},
        {all, nullptr, 4},
        // A '-' before the last '/' is no suffix.
        {{{"my-bikes/m450", 5}, {"my", 6}, {"default450f", 4}}, "@my-bikes/m450.png", 5},
        {{{"my", 6}, {"default450f", 4}}, "@my-bikes/m450.png", 4},
        // Past the bound: passed over as if missing.
        {all, "@bikes/m450-blue-x.png", 2, "bikes/m450-blue-x"},
        {{all.begin() + 3, all.end()}, "@bikes/m450-blue-x.png", 1000, "default450f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphics ? c.graphics : "(null)");
        // Files left from the case before would be found first: the second case expects 2 but
        // would get 1.
        std::filesystem::remove_all(folders.user / "Trelmo");
        DataNamesReset();
        for (const auto& [name, rpm] : c.files) {
            std::string text = "minrpm " + std::to_string(rpm) + "\n";
            // The padding brings the unpacked text to one byte past the bound. The minrpm line
            // still stands whole at its start, so a loader that read the file anyway would show
            // that file's rpm.
            if (c.oversized && strcmp(name, c.oversized) == 0)
                folders.Put(std::string(name) + ".braap.gz",
                            GzipBytes(text + std::string(EngineSoundFileBytesMax + 1 - text.size(), '#')));
            else
                folders.Put(std::string(name) + ".braap", text);
        }
        auto sound = EngineSoundMake();
        EngineSoundLoadClass(sound.get(), "450f", c.graphics);
        EXPECT_EQ(sound->model.minimumRpm, c.minimumRpm) << c.files.size();
    }
}

// One sound is loaded three times, so each load must also clear what the one before left behind.
TEST(EngineSoundLoad, FreshStateAndTheFileSilencesThePipe)
{
    EngineSoundFolders folders;
    folders.Put("quiet.braap", "# only comments\n\n   # and blanks\n");
    folders.Put("patterns.braap", "bias\nscale\nminrpm 800\n");

    auto sound = EngineSoundMake();
    // A stray sample in the ring, which the load has to clear.
    sound->ring[5] = 3;
    sound->voice = nullptr;
    // Neither a file of this name nor a class default exists, so the model must equal the template
    // byte for byte.
    EngineSoundLoadClass(sound.get(), "250f", "@nothing.png");
    const EngineModel& template4 = *EngineModelTemplate("250f");
    EXPECT_EQ(memcmp(&sound->model, &template4, sizeof template4), 0);
    EXPECT_EQ(sound->voice, nullptr);  // no audio open
    EXPECT_EQ(sound->ring[5], 0.0f);
    EXPECT_EQ(sound->firingFrequency, 10.0f);
    EXPECT_EQ(sound->gain, 1.0f);
    EXPECT_EQ(sound->lastRpm, 1000.0f);
    EXPECT_EQ(sound->writePosition, 11025);
    EXPECT_EQ(sound->firingPhase, 0);
    EXPECT_EQ(sound->firingCount, 0);
    for (const SampleCursor& cursor : sound->cursors) {
        EXPECT_EQ(cursor.samples, template4.table->cells[0].samples);
        EXPECT_EQ(cursor.gain, 0.0f);
        EXPECT_EQ(cursor.position, 0u);
        EXPECT_EQ(cursor.step, 0u);
    }

    // A file without a pipe line does not keep the template's echo: its taps run from 77 samples
    // down to 0 with no gain, while minimum rpm and sound table stay the template's.
    EngineSoundLoadClass(sound.get(), "250f", "@quiet.png");
    for (float gain : sound->model.tapGain)
        EXPECT_EQ(gain, 0.0f);
    EXPECT_EQ(TapSamples(sound->model).front(), 77);  // 1 ft
    EXPECT_EQ(TapSamples(sound->model).back(), 0);
    EXPECT_EQ(sound->model.minimumRpm, 1000.0f);
    EXPECT_EQ(sound->model.table, template4.table);

    // Empty pattern lines fall back to a single neutral value.
    EngineSoundLoadClass(sound.get(), "250f", "@patterns.png");
    EXPECT_EQ(sound->model.biasCount, 1);
    EXPECT_EQ(sound->model.bias[0], 0.0f);
    EXPECT_EQ(sound->model.scaleCount, 1);
    EXPECT_EQ(sound->model.scale[0], 1.0f);
    EXPECT_EQ(sound->model.minimumRpm, 800.0f);
}
