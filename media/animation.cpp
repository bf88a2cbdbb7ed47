// "ANIM1" animated textures: reading the file and choosing the frame to
// show; the upload is in texture_gl.cpp.
#include "common/console.h"
#include "common/data_file.h"
#include "common/memory.h"
#include "media/image.h"
#include "media/texture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Far above anything an animation needs, low enough that a damaged header
// cannot ask for absurd memory.
constexpr int AnimationFramesMax = 1024;
constexpr int AnimationStepsMax = 65536;

char* Trim(char* text)
{
    while (*text && isspace((unsigned char)*text))
        text++;
    size_t length = strlen(text);
    while (length > 0 && isspace((unsigned char)text[length - 1]))
        text[--length] = 0;
    return text;
}

// frameCount frames of width x height within the budget of one
// animation, else 0 after the message.
int FramesFit(int frameCount, int width, int height)
{
    if ((int64_t)frameCount * width * height <= AnimationPixelsMax)
        return 1;
    ConsolePrint("Frames too large reading .seq");
    return 0;
}

// 1 with the frame's pixels, 0 after the message that stops the reading.
// A PNG past the budget is refused from its header, before its pixels are
// decoded.
int FrameRead(DataFile* file, int index, int frameCount, AnimationFrame* frame)
{
    char token[16] = "";
    DataFileScanf(file, "%15s", token);
    if (strcmp(token, "R7") == 0) {
        if (PredImageRead(token, file, &frame->pixels, &frame->width, &frame->height, 4)) {
            frame->channels = 4;
            return 1;
        }
    } else if (strcmp(token, "PNG") == 0) {
        char line[1024];
        if (!DataFileGets(file, line, sizeof line)) {
            ConsolePrint("EOF while reading .seq");
            return 0;
        }
        char* name = Trim(line);
        int width, height;
        if (PngReadSize(name, &width, &height) && !FramesFit(frameCount, width, height))
            return 0;
        if (!PngRead(name, &frame->pixels, &frame->width, &frame->height, &frame->channels, nullptr)) {
            ConsolePrintf("Can't read %.900s", name);
            return 0;
        }
        return 1;
    }
    ConsolePrintf("Error reading .seq frame %d", index);
    return 0;
}

} // namespace

void AnimationFree(AnimatedTexture* animation)
{
    if (!animation)
        return;
    for (int i = 0; i < animation->frameCount; i++)
        free(animation->frames[i].pixels);
    free(animation);
}

AnimatedTexture* AnimationRead(DataFile* file)
{
    int stepCount, frameCount, duration, loop;
    if (DataFileScanf(file, "%d %d %d %d", &stepCount, &frameCount, &duration, &loop) != 4)
        return nullptr;
    if (stepCount < 1 || frameCount < 1)
        return nullptr;
    // A duration of 0 would divide by zero when the animation plays.
    if (duration < 1 || stepCount > AnimationStepsMax || frameCount > AnimationFramesMax) {
        ConsolePrint("Error reading .seq header");
        return nullptr;
    }
    size_t bytes = sizeof(AnimatedTexture) + sizeof(AnimationFrame) * (size_t)frameCount + sizeof(int) * (size_t)stepCount;
    AnimatedTexture* animation = (AnimatedTexture*)MustCalloc(1, bytes);
    animation->stepCount = stepCount;
    animation->frameDuration = duration;
    animation->loop = loop;
    animation->frames = (AnimationFrame*)(animation + 1);
    animation->steps = (int*)(animation->frames + frameCount);
    for (int i = 0; i < stepCount; i++) {
        if (DataFileScanf(file, "%d ", &animation->steps[i]) != 1) {
            AnimationFree(animation);
            return nullptr;
        }
        // A step beyond the frames would show memory that is no frame.
        if (animation->steps[i] < 0 || animation->steps[i] >= frameCount) {
            ConsolePrintf("Error reading .seq step %d", i);
            AnimationFree(animation);
            return nullptr;
        }
    }
    for (int i = 0; i < frameCount; i++) {
        AnimationFrame* frame = &animation->frames[i];
        if (!FrameRead(file, i, frameCount, frame)) {
            AnimationFree(animation);
            return nullptr;
        }
        animation->frameCount = i + 1;
        // An inline frame's size is known once it is read.
        if (!FramesFit(frameCount, frame->width, frame->height)) {
            AnimationFree(animation);
            return nullptr;
        }
        const AnimationFrame* first = &animation->frames[0];
        if (frame->width != first->width || frame->height != first->height) {
            ConsolePrint("Width/height mismatch reading .seq");
            AnimationFree(animation);
            return nullptr;
        }
        if (frame->channels != first->channels) {
            ConsolePrint("Depth mismatch reading .seq");
            AnimationFree(animation);
            return nullptr;
        }
    }
    animation->frameShown = animation->steps[0];
    return animation;
}

int AnimationFrameAt(const AnimatedTexture* animation, int time)
{
    if (time < 0)
        return -1;
    int64_t elapsed = std::max<int64_t>(0, (int64_t)time - animation->startTime);
    int64_t step = elapsed / animation->frameDuration;
    step = animation->loop ? step % animation->stepCount : std::min<int64_t>(step, animation->stepCount - 1);
    return animation->steps[step];
}
