// "ANIM1" animated textures: reading the file and choosing the frame to
// show; the upload is in texture_gl.cpp.
#include "common/console.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/data_file_id.h"
#include "common/memory.h"
#include "media/image.h"
#include "media/texture.h"
#include "media/cache_index.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

// A PNG that frames name, read once for every frame of every animation
// that names it while any of them is kept.
struct AnimationFrameFile {
    AnimationFrame frame;  // the pixels and their charge
    int users;
};

namespace {

// Of AnimationFrameFile*, stamped from TextureTable as the textures are. A
// file changed since it was read is read again; the old pixels stay with
// the frames using them.
CacheIndex FrameFiles;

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

// frameCount frames of width x height, with the texture made of one of
// them, within the bound of one animation, else 0 after the message.
int FramesFit(int frameCount, int width, int height)
{
    if ((int64_t)(frameCount + 1) * MipChainPixels(width, height) <= AnimationPixelsMax)
        return 1;
    ConsolePrint("Frames too large reading .seq");
    return 0;
}

// A frame weighed from its header before its pixels are decoded: within
// the animation's bound (tooLarge after the message), then charged, to be
// kept by an inline frame and held while a PNG's pixels are decoded.
struct FrameWeighing {
    int frameCount;
    const char* name;
    int gameOwn;
    AnimationFrame* frame;
    int tooLarge;
};

int FrameWeigh(void* context, int width, int height, int channels)
{
    auto* weighing = (FrameWeighing*)context;
    if (!FramesFit(weighing->frameCount, width, height)) {
        weighing->tooLarge = 1;
        return 0;
    }
    int64_t bytes = TextureChainBytes(width, height, channels);
    LoadBudgetOwner owner = LoadBudgetOwnerNow();
    if (!TextureBudgetCharge(bytes, weighing->name, owner, weighing->gameOwn))
        return 0;
    weighing->frame->bytes = bytes;
    weighing->frame->owner = owner;
    return 1;
}

void FrameChargeRelease(AnimationFrame* frame)
{
    TextureBudgetRelease(frame->bytes, frame->owner);
    frame->bytes = 0;
}

// The frame file read from its stream, its one open, and charged, else
// null after what stops the reading (*refused 1 when that is the budget).
AnimationFrameFile* FrameFileRead(DataFile* file, const char* name, const DataFileId& id, int frameCount,
                                  int* refused)
{
    AnimationFrame frame = {};
    FrameWeighing weighing = {frameCount, name, id.gameOwn, &frame, 0};
    ImageWeigh weigh = {FrameWeigh, &weighing, 0};
    ReadTranscript transcript;
    ReadTranscriptBegin(&transcript);
    int read = PngReadStream(file, name, &weigh, &frame.pixels, &frame.width, &frame.height, &frame.channels,
                             nullptr);
    if (!weigh.refused)
        read = DataFileCappedWithin(file, name, ImageFileBytesMax) && read;
    std::string said = ReadTranscriptEnd(&transcript);
    FrameChargeRelease(&frame);
    if (weighing.tooLarge)
        return nullptr;
    if (weigh.refused) {
        *refused = 1;
        return nullptr;
    }
    if (!read) {
        free(frame.pixels);
        CacheIndexFail(&FrameFiles, id, TextureTable.generation, said);
        ConsolePrintf("Can't read %.900s", name);
        return nullptr;
    }
    frame.bytes = TextureChainBytes(frame.width, frame.height, frame.channels);
    frame.owner = LoadBudgetOwnerNow();
    if (!TextureBudgetCharge(frame.bytes, name, frame.owner, id.gameOwn)) {
        free(frame.pixels);
        *refused = 1;
        return nullptr;
    }
    TextureTable.byteCounter += frame.bytes;
    auto* shared = (AnimationFrameFile*)MustCalloc(1, sizeof(AnimationFrameFile));
    *shared = AnimationFrameFile{frame, 0};
    shared->frame.file = shared;
    CacheIndexAdd(&FrameFiles, name, 0, id, shared);
    return shared;
}

// The pixels of the frame file name reaches, shared, else 0 after the
// message that stops the reading.
int FrameFileUse(const char* name, int frameCount, AnimationFrame* frame, int* refused)
{
    auto* shared = (AnimationFrameFile*)CacheIndexFindName(&FrameFiles, name);
    if (!shared) {
        CacheIndexLook look = {};
        int tooLarge;
        DataFileHolder file(DataFileOpenCapped<ImageFileBytesMax>(name, &look.id, &tooLarge));
        if (!file) {
            ConsolePrintf("Can't read %.900s", name);
            return 0;
        }
        shared = (AnimationFrameFile*)CacheIndexLookupFile(&FrameFiles, name, 0, TextureTable.generation, &look);
        if (look.failed) {
            ConsolePrintf("Can't read %.900s", name);
            return 0;
        }
        if (!shared)
            shared = FrameFileRead(file.get(), name, look.id, frameCount, refused);
        if (!shared)
            return 0;
    }
    shared->users++;
    *frame = shared->frame;
    frame->bytes = 0;
    return 1;
}

// 1 with the frame's pixels, 0 after the message that stops the reading.
int FrameRead(DataFile* file, const char* fileName, int index, int frameCount, AnimationFrame* frame, int* refused)
{
    char token[16] = "";
    DataFileScanf(file, "%15s", token);
    if (strcmp(token, "R7") == 0) {
        // Weighed from its header, before its pixels are filled.
        DataFileId id = {};
        DataFileIdOf(file, &id);
        *frame = {};
        FrameWeighing weighing = {frameCount, fileName, id.gameOwn, frame, 0};
        ImageWeigh weigh = {FrameWeigh, &weighing, 0};
        uint8_t* pixels = nullptr;
        int width, height;
        if (PredImageRead(token, file, &pixels, &width, &height, 4, ImagePixelsMax, &weigh)) {
            frame->width = width;
            frame->height = height;
            frame->channels = 4;
            frame->pixels = pixels;
            frame->file = nullptr;
            TextureTable.byteCounter += frame->bytes;
            return 1;
        }
        if (weighing.tooLarge)
            return 0;
        if (weigh.refused) {
            *refused = 1;
            return 0;
        }
        FrameChargeRelease(frame);
    } else if (strcmp(token, "PNG") == 0) {
        char line[1024];
        if (!DataFileGets(file, line, sizeof line)) {
            ConsolePrint("EOF while reading .seq");
            return 0;
        }
        return FrameFileUse(Trim(line), frameCount, frame, refused);
    }
    ConsolePrintf("Error reading .seq frame %d", index);
    return 0;
}

} // namespace

void AnimationFree(AnimatedTexture* animation)
{
    if (!animation)
        return;
    for (int i = 0; i < animation->frameCount; i++) {
        AnimationFrame* frame = &animation->frames[i];
        AnimationFrameFile* shared = frame->file;
        if (!shared) {
            free(frame->pixels);
            FrameChargeRelease(frame);
        } else if (--shared->users == 0) {
            free(shared->frame.pixels);
            FrameChargeRelease(&shared->frame);
            CacheIndexDrop(&FrameFiles, [&](void* entry) { return entry == shared; });
            free(shared);
        }
    }
    free(animation);
}

AnimatedTexture* AnimationRead(DataFile* file, const char* name, int* refused)
{
    int refusedHere = 0;
    refused = refused ? refused : &refusedHere;
    *refused = 0;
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
        if (!FrameRead(file, name, i, frameCount, frame, refused)) {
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
