// Textures made from pixel buffers with their MIP chains, number plates,
// and the frame uploads of animated textures.
#include "media/gl_caps.h"
#include "media/texture.h"

#include "media/image.h"
#include "platform/vosk_window.h"

#include <algorithm>
#include <cstdlib>

// Zero-initialised, so created is 0 and the loops over its lists do nothing until the lists exist.
// TextureCreate adds to byteCounter, and the loader takes the difference before and after a call
// as the texture's size.
TextureTableState TextureTable;

namespace {

// Clearing the lowest set bit of a power of two leaves nothing: 64 & 63 is 0, while 96 & 95 is 64.
int IsPowerOfTwo(int x) { return x > 0 && (x & (x - 1)) == 0; }

// Drops whole top levels of a chain until both sides fit the driver, so a
// texture too large for it is made smaller instead of half made.
const uint8_t* FitMaxSize(const uint8_t* pixels, int* width, int* height, int channels)
{
    // Stays 0 when the query sets nothing, and the chain is then used as it is.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize < 1)
        return pixels;
    // With a limit of 2048, a 4096 x 1024 RGBA chain is advanced by 4096 * 1024 * 4 bytes and
    // becomes 2048 x 512. This relies on the smaller levels lying directly behind the larger ones.
    while (*width > maxSize || *height > maxSize) {
        pixels += (size_t)*width * (size_t)*height * (size_t)channels;
        *width = std::max(*width / 2, 1);
        *height = std::max(*height / 2, 1);
    }
    return pixels;
}

// Empties the GL error queue; the bound keeps a context that goes on reporting errors from hanging
// the loop.
void DrainErrors()
{
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; i++) {
    }
}

// The texture memory a level takes: what the driver stored when it was
// really compressed (llvmpipe may keep a compressed request as it is).
int64_t LevelBytes(int level, int width, int height, int channels, int compress)
{
    if (compress) {
        GLint compressed = 0, size = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED, &compressed);
        if (compressed) {
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
            return size;
        }
    }
    // Widened before multiplying, so a large level cannot overflow int. A 256 x 256 RGB level
    // counts as 196608 bytes.
    return (int64_t)width * height * channels;
}

} // namespace

// The pixels must hold the whole chain down to 1 x 1, unless TextureBaseOnly is set and the base
// level fits the driver. The caller owns the returned name.
TextureId TextureCreate(const uint8_t* pixels, int width, int height, int channels, int flags)
{
    if (!pixels || width < 1 || height < 1 || (channels != 3 && channels != 4) || !VoskGlContextCurrent())
        return 0;
    int w = width, h = height;
    pixels = FitMaxSize(pixels, &w, &h, channels);
    int compress = (flags & TextureCompress) && GlCaps.majorVersion > 1;
    GLenum format = channels == 4 ? GL_RGBA : GL_RGB;
    GLenum internal = !compress ? format : channels == 4 ? GL_COMPRESSED_RGBA : GL_COMPRESSED_RGB;

    // Errors left by earlier GL calls would otherwise fail this texture at the check after the
    // upload.
    DrainErrors();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL_CLAMP is set first as the fallback that stays in force if the driver refuses
    // GL_CLAMP_TO_EDGE below.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (flags & TextureRepeatS) ? GL_REPEAT : GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (flags & TextureRepeatT) ? GL_REPEAT : GL_CLAMP);
    // Drained again so that the next glGetError speaks only of the GL_CLAMP_TO_EDGE calls.
    DrainErrors();
    int refused = 0;
    if ((flags & (TextureRepeatS | TextureRepeatT)) != (TextureRepeatS | TextureRepeatT)) {
        if (!(flags & TextureRepeatS))
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        if (!(flags & TextureRepeatT))
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        refused = glGetError() != GL_NO_ERROR;
    }
    // Under plain GL_CLAMP, linear filtering blends the border colour into the edges, so
    // minification falls back to nearest texels when edge clamping was refused.
    GLint minFilter;
    if (flags & TextureBaseOnly)
        minFilter = refused ? GL_NEAREST : GL_LINEAR;
    else
        minFilter = refused ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    float border[4];
    // Taken from the level that becomes level 0, after FitMaxSize, so that what still blends in at
    // the edges matches the image.
    TextureBorderColour(pixels, w, h, channels, border);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);

    // Rows are packed: an RGB row need not be a multiple of 4 bytes.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int64_t bytes = 0;
    // Runs until both sides have reached 0, with the shorter one held at 1: 8 x 2 gives 8 x 2, 4 x
    // 1, 2 x 1 and 1 x 1.
    for (int level = 0; w > 0 || h > 0; level++) {
        int lw = std::max(w, 1), lh = std::max(h, 1);
        glTexImage2D(GL_TEXTURE_2D, level, (GLint)internal, lw, lh, 0, format, GL_UNSIGNED_BYTE, pixels);
        // Asks about the bound texture, so it must follow the level's upload and come before the
        // unbinding.
        bytes += LevelBytes(level, lw, lh, channels, compress);
        if (flags & TextureBaseOnly)
            break;
        pixels += (size_t)lw * (size_t)lh * (size_t)channels;
        w >>= 1;
        h >>= 1;
    }
    // Unpack alignment is context state, so the former value is put back for other uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, 0);
    // A level the driver could not take leaves the texture incomplete.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    // Counted only on success; a failed texture leaves the counter untouched.
    TextureTable.byteCounter += bytes;
    return texture;
}

// Flags 0 clamp both directions and upload every level uncompressed.
TextureId TextureCreateMipmapped(const uint8_t* pixels, int width, int height, int channels)
{
    return TextureCreate(pixels, width, height, channels, 0);
}

TextureId TextureCreateNoMip(const uint8_t* pixels, int width, int height, int channels)
{
    return TextureCreate(pixels, width, height, channels, TextureBaseOnly);
}

// The second pass always takes the power-of-two branch, so the recursion is one deep. For example,
// 300 x 200 is resampled to 512 x 256 and then has its levels dropped.
TextureId TextureCreateDetail(const uint8_t* pixels, int width, int height, int channels, int detailLevels,
                              int flags)
{
    if (!pixels || width < 1 || height < 1)
        return 0;
    if (IsPowerOfTwo(width) && IsPowerOfTwo(height)) {
        pixels = TextureSkipLevels(pixels, &width, &height, channels, detailLevels);
        return TextureCreate(pixels, width, height, channels, flags);
    }
    int pw, ph;
    TexturePowerOfTwoSize(width, height, &pw, &ph);
    uint8_t* resampled = ImageResample(pixels, width, height, channels, pw, ph);
    TextureId texture = TextureCreateDetail(resampled, pw, ph, channels, detailLevels, flags);
    // glTexImage2D has copied the pixels by now, so the temporary chain can go whether or not the
    // texture was made.
    free(resampled);
    return texture;
}

// The texture is not entered in TextureTable, so TexturesPurge does not free it; the caller must.
TextureId TextureCreateNumbered(const char* text, int width, int height, const uint8_t background[3],
                                const uint8_t foreground[3])
{
    if (!ImageSizeValid(width, height))
        return 0;
    uint8_t* pixels = NumberPlatePixels(text, width, height, background, foreground);
    TextureId texture = TextureCreate(pixels, width, height, 4, 0);
    free(pixels);
    return texture;
}

// Needs the GL context current. An upload happens only when the frame differs from the one shown,
// so calling this often costs little.
void AnimationsUpdate(int time)
{
    if (time < 0 || !TextureTable.created)
        return;
    for (int i = 0; i < TextureTable.animations.count; i++) {
        AnimatedTexture* animation = *(AnimatedTexture**)DynArrayAt(&TextureTable.animations, i);
        if (animation->stopped)
            continue;
        int frameIndex = AnimationFrameAt(animation, time);
        if (frameIndex == animation->frameShown)
            continue;
        const AnimationFrame& frame = animation->frames[frameIndex];
        glBindTexture(GL_TEXTURE_2D, animation->texture);
        // The texture may have been made smaller to fit the driver.
        GLint textureWidth = frame.width;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
        const uint8_t* pixels = frame.pixels;
        int w = frame.width, h = frame.height;
        // Repeats the halving of FitMaxSize to find the frame's level that matches level 0: a 4096
        // wide frame in a 2048 wide texture skips one level.
        while (w > textureWidth && w > 1) {
            pixels += (size_t)w * (size_t)h * (size_t)frame.channels;
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
        }
        GLenum format = frame.channels == 4 ? GL_RGBA : GL_RGB;
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Every level the texture has, as it was made.
        for (int level = 0; w > 0 || h > 0; level++) {
            int lw = std::max(w, 1), lh = std::max(h, 1);
            // Overwrites the existing storage, so the texture keeps its name, wrap and filters;
            // each level's size must therefore match the one it was created with.
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, lw, lh, format, GL_UNSIGNED_BYTE, pixels);
            pixels += (size_t)lw * (size_t)lh * (size_t)frame.channels;
            w >>= 1;
            h >>= 1;
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        // Recorded after the upload, so the next call with the same frame skips it.
        animation->frameShown = frameIndex;
    }
}

// Only resets the clock; the picture changes at the next AnimationsUpdate, whose time must be in
// the same unit. An id without an animation is ignored.
void AnimationStart(TextureId texture, int time)
{
    for (int i = 0; TextureTable.created && i < TextureTable.animations.count; i++) {
        AnimatedTexture* animation = *(AnimatedTexture**)DynArrayAt(&TextureTable.animations, i);
        if (animation->texture == texture) {
            animation->stopped = 0;
            animation->startTime = time;
            return;
        }
    }
}

// The texture keeps the frame last uploaded. A later AnimationStart counts from its own time and
// does not resume from here.
void AnimationStop(TextureId texture)
{
    for (int i = 0; TextureTable.created && i < TextureTable.animations.count; i++) {
        AnimatedTexture* animation = *(AnimatedTexture**)DynArrayAt(&TextureTable.animations, i);
        if (animation->texture == texture) {
            animation->stopped = 1;
            return;
        }
    }
}
