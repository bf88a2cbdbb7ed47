// Engine models: the pipe taps, the class templates and the ".braap" lines.
#include "game/engine_sound.h"

#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "media/name_rule.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Builds engine models in two stages: a bike class picks one of three templates, made on first
// use, and the lines of a ".braap" file then change single values of a model. Pipe settings from
// either source go through EngineSoundSetPipe, which turns lengths in feet into ring offsets and
// gains. A line that matches no key or holds an unusable value leaves the model as it was.
struct PipeShape {
    float length, spread, gain;
};
constexpr PipeShape FourStrokePipe = {5.0f, 0.9182072f, -0.85f};
constexpr PipeShape TwoStrokePipe = {1.75f, 0.3f, -0.75f};

enum TemplateIndex { FourStrokeTemplate, SmallTwoStrokeTemplate, TwoStrokeTemplate, TemplateCount };
EngineModel Templates[TemplateCount];
bool TemplatesMade;

void TemplateMake(EngineModel& model, int twoStroke, float lowTorque, float highTorque, const PipeShape& pipe)
{
    model = EngineModel{};
    model.table = SoundTableBuiltIn(twoStroke);
    model.firingsPerRevolution = twoStroke ? 1.0f : 0.5f;
    model.lowTorque = lowTorque;
    model.highTorque = highTorque;
    model.minimumRpm = 1000.0f;
    EngineSoundSetPipe(&model, pipe.length, pipe.spread, pipe.gain, 0, EngineModelTaps - 1);
    // One bias of 0 and one scale of 1 leave the rpm unchanged from firing to firing.
    model.bias[0] = 0.0f;
    model.scale[0] = 1.0f;
    model.biasCount = 1;
    model.scaleCount = 1;
}

void TemplatesMake()
{
    TemplateMake(Templates[FourStrokeTemplate], 0, -2.5f, 2.5f, FourStrokePipe);
    TemplateMake(Templates[SmallTwoStrokeTemplate], 1, -3.5f, 1.5f, TwoStrokePipe);
    TemplateMake(Templates[TwoStrokeTemplate], 1, -3.5f, 3.5f, TwoStrokePipe);
    TemplatesMade = true;
}

// The word at the line's start (after blanks), followed by white space or
// the end; the rest after it, else null.
const char* AfterWord(const char* line, const char* word)
{
    while (*line == ' ' || *line == '\t')
        ++line;
    size_t n = strlen(word);
    if (strncmp(line, word, n) != 0)
        return nullptr;
    // The word must end here, so "biased" is not taken for "bias".
    unsigned char next = (unsigned char)line[n];
    if (next != 0 && !isspace(next))
        return nullptr;
    return line + n;
}

// Up to EngineModelPatternMax numbers; a line with one that is not finite
// changes nothing.
void PatternRead(const char* text, float* values, int32_t* count)
{
    // Numbers gather here first, so a line given up halfway has not touched the model.
    float read[EngineModelPatternMax];
    int n = 0, used = 0;
    // The %n gives the characters this number took, which moves text on to the next; reading stops
    // at the first piece that is no number.
    while (n < EngineModelPatternMax && sscanf(text, "%f%n", &read[n], &used) == 1) {
        if (!std::isfinite(read[n]))
            return;
        text += used;
        ++n;
    }
    memcpy(values, read, (size_t)n * sizeof(float));
    *count = n;
}

// "key %f" at the very start of the line; a number that is not finite
// counts as no match, so the line is ignored.
int NumberLine(const char* line, const char* format, float* value)
{
    float read = 0;
    if (sscanf(line, format, &read) != 1)
        return 0;
    // A number that is not finite leaves the value alone but still returns 1, so the caller tries
    // no further keys.
    if (std::isfinite(read))
        *value = read;
    return 1;
}

} // namespace

// Writes only taps first to last; the others keep their values, so several calls can shape
// different ranges of one pipe.
void EngineSoundSetPipe(EngineModel* model, float length, float spread, float gain, int first, int last)
{
    first = first < 0 ? 0 : (first > EngineModelTaps - 1 ? EngineModelTaps - 1 : first);
    // A last below first becomes first, so at least one tap is set and n is never negative.
    last = last < first ? first : (last > EngineModelTaps - 1 ? EngineModelTaps - 1 : last);
    const int n = last - first;
    // No echo is shortened by more than the pipe's own length, which keeps a positive length from
    // going below zero.
    const float shortest = std::fmin(length, spread);
    for (int k = 0; k <= n; ++k) {
        // Runs from 0 at the first tap to 1 at the last, in growing steps: with n = 15, k = 15
        // gives (15 + 225 / 225) / 16 = 1. A single tap takes 0, avoiding a division by zero.
        float f = n ? ((float)k + (float)(k * k) / (float)(n * n)) / (float)(n + 1) : 0.0f;
        float tapLength = length - f * shortest;
        // There and back through the pipe. Kept within the ring, NaN at 0.
        float samples = 2.0f * tapLength * (float)EngineSoundRate / EngineSoundSpeedOfSound;
        int delay = !(samples > 0.0f) ? 0 : (samples >= 32767.0f ? 32767 : (int)samples);
        // Stored as an offset forward in the ring: a 5 ft pipe gives 2 * 5 * 44100 / 1140.63, cut
        // to 386 samples, so 32768 - 386 = 32382.
        model->tapDelay[first + k] = EngineSoundRingSize - delay;
        model->tapGain[first + k] = gain / (float)(n + 1);
    }
}

const EngineModel* EngineModelTemplate(const char* bikeClass)
{
    if (!TemplatesMade)
        TemplatesMake();
    // The last letter decides first, so "250f" is a four-stroke while "250" falls through to the
    // larger two-stroke, as does an empty or unknown class.
    size_t n = strlen(bikeClass);
    if (n > 0 && bikeClass[n - 1] == 'f')
        return &Templates[FourStrokeTemplate];
    if (strcmp(bikeClass, "50") == 0)
        return &Templates[SmallTwoStrokeTemplate];
    return &Templates[TwoStrokeTemplate];
}

DataFile* EngineSoundOpenClassDefault(const char* bikeClass)
{
    // Only these fixed names go into the file name, which therefore fits the buffer.
    static const char* const Classes[] = {"50", "125", "250f", "250", "450f"};
    for (const char* known : Classes)
        if (strcmp(bikeClass, known) == 0) {
            char name[32];
            snprintf(name, sizeof name, "@default%s.braap", known);
            return DataFileOpenBounded(name, EngineSoundFileBytesMax);
        }
    return nullptr;
}

void EngineModelApplyLine(EngineModel* model, const char* line)
{
    // Works on a copy, since the comment is cut off in place; text past the buffer is dropped.
    char text[EngineSoundLineBytes];
    snprintf(text, sizeof text, "%s", line);
    if (char* comment = strchr(text, '#'))
        *comment = 0;

    // Fields a line leaves out keep these four-stroke values, whatever the model's class: "pipe 3"
    // sets length 3 with spread 0.9182072 and gain -0.85 on all 16 taps.
    float pipe[3] = {FourStrokePipe.length, FourStrokePipe.spread, FourStrokePipe.gain};
    int taps[2] = {0, EngineModelTaps - 1};
    int fields = sscanf(text, "pipe %f %f %f %d %d", &pipe[0], &pipe[1], &pipe[2], &taps[0], &taps[1]);
    if (fields >= 1) {
        if (std::isfinite(pipe[0]) && std::isfinite(pipe[1]) && std::isfinite(pipe[2]))
            EngineSoundSetPipe(model, pipe[0], pipe[1], pipe[2], taps[0], taps[1]);
        return;
    }
    if (NumberLine(text, "minrpm %f", &model->minimumRpm) || NumberLine(text, "lowtorque %f", &model->lowTorque) ||
        NumberLine(text, "hightorque %f", &model->highTorque))
        return;
    if (const char* rest = AfterWord(text, "bias")) {
        PatternRead(rest, model->bias, &model->biasCount);
        return;
    }
    if (const char* rest = AfterWord(text, "scale")) {
        PatternRead(rest, model->scale, &model->scaleCount);
        return;
    }
    if (const char* rest = AfterWord(text, "soundtable")) {
        while (isspace((unsigned char)*rest))
            ++rest;
        char name[EngineSoundLineBytes];
        snprintf(name, sizeof name, "%s", rest);
        // Only the ends are trimmed, so a name may hold blanks inside.
        size_t n = strlen(name);
        while (n > 0 && isspace((unsigned char)name[n - 1]))
            name[--n] = 0;
        if (!MediaNameLoadable(name))
            return;
        // A table that cannot be selected leaves the earlier one in place.
        if (const SoundTable* table = SoundTableSelect(name))
            model->table = table;
    }
}
