// Image bytes for the generator: PNG with text chunks, PPM and the "R6"/
// "R7" predictive images.
#include "tools/image_writers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace {

// Builds complete image files in memory from raw pixels. The PNG writer checks the size, then
// appends the signature and its chunks in file order; the pixel rows are filtered and compressed
// on their way into the image chunk. The animation writer puts a text header before its frames and
// passes inline frames to the predictive writer. The functions share no state: each appends to or
// returns a byte vector, and bad input goes to GeneratorFail.
void PutBig32(ByteVector& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((uint8_t)(value >> shift));
}

void PngText(ByteVector& out, const std::string& text)
{
    // A tEXt chunk separates keyword and text by a zero byte, so the text itself may not hold one.
    if (text.find('\0') != std::string::npos)
        GeneratorFail("PNG text with a zero byte");
    static const char keyword[] = "Comment";
    // sizeof counts the terminator, so 8 bytes go in and the zero doubles as the separator the
    // chunk needs.
    ByteVector data(keyword, keyword + sizeof keyword);  // with its terminator
    data.insert(data.end(), text.begin(), text.end());
    ImageWriterPngChunk(out, "tEXt", data);
}

// Returns whichever of left (a), up (b) and upper left (c) lies closest to a + b - c. Ties must go
// to a, then b, as PNG decoders do the same. With a = 10, b = 20, c = 15 the target is 15, so c
// wins.
uint8_t Paeth(int a, int b, int c)
{
    int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
    return (uint8_t)(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Each row with the filter whose bytes sum smallest as signed values, the
// usual heuristic; ties keep the lower filter, so the choice is repeatable.
ByteVector PngFilteredRows(const uint8_t* pixels, int width, int height, int channels)
{
    size_t stride = (size_t)width * (size_t)channels;
    ByteVector out;
    out.reserve((stride + 1) * (size_t)height);
    // The zero row stands in for the row above the first one, as PNG prescribes.
    std::vector<uint8_t> zero(stride, 0), candidate(stride), best(stride);
    for (int y = 0; y < height; y++) {
        const uint8_t* row = pixels + (size_t)y * stride;
        const uint8_t* up = y ? row - stride : zero.data();
        long bestScore = -1;
        int bestFilter = 0;
        for (int filter = 0; filter < 5; filter++) {
            long score = 0;
            for (size_t i = 0; i < stride; i++) {
                // The left neighbour is the same channel one pixel back, hence channels bytes;
                // before the first pixel it counts as 0.
                int a = i >= (size_t)channels ? row[i - channels] : 0;
                int b = up[i];
                int c = i >= (size_t)channels ? up[i - channels] : 0;
                int predicted = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : Paeth(a, b, c);
                // The cast wraps modulo 256: 3 predicted as 5 is stored as 254 and scores 256 -
                // 254 = 2.
                candidate[i] = (uint8_t)(row[i] - predicted);
                score += candidate[i] < 128 ? candidate[i] : 256 - candidate[i];
            }
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                bestFilter = filter;
                best = candidate;
            }
        }
        // The filter number leads its row, so each row takes stride + 1 bytes.
        out.push_back((uint8_t)bestFilter);
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

ByteVector ZlibCompress(const ByteVector& bytes)
{
    // size goes in as the capacity, the worst case for this input, and comes back as the length
    // really used; hence the resize below.
    uLongf size = compressBound((uLong)bytes.size());
    ByteVector out(size);
    if (compress2(out.data(), &size, bytes.data(), (uLong)bytes.size(), 9) != Z_OK)
        GeneratorFail("zlib compression failed");
    out.resize(size);
    return out;
}

// Bounds the sides so that sizes stay manageable: the largest RGBA picture has 16384 * 16384 * 4 =
// 2^30 bytes, well within PNG's 32-bit chunk length.
void CheckSize(int width, int height, int channels)
{
    if (width < 1 || height < 1 || width > 16384 || height > 16384 || (channels != 3 && channels != 4))
        GeneratorFail("bad image %dx%d with %d channels", width, height, channels);
}

} // namespace

void ImageWriterPngChunk(ByteVector& out, const char type[5], const ByteVector& data)
{
    PutBig32(out, (uint32_t)data.size());
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, so start is taken after the length
    // has been written.
    uLong crc = crc32(0, out.data() + start, (uInt)(out.size() - start));
    PutBig32(out, (uint32_t)crc);
}

ByteVector ImageWriterPng(const uint8_t* pixels, int width, int height, int channels,
                          const std::vector<std::string>& textBefore, const std::vector<std::string>& textAfter)
{
    CheckSize(width, height, channels);
    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    ByteVector out(signature, signature + 8);
    ByteVector header;
    PutBig32(header, (uint32_t)width);
    PutBig32(header, (uint32_t)height);
    // Bit depth 8, colour type 6 for RGBA or 2 for RGB, then the standard compression and filter
    // methods and no interlacing.
    header.insert(header.end(), {8, (uint8_t)(channels == 4 ? 6 : 2), 0, 0, 0});
    ImageWriterPngChunk(out, "IHDR", header);
    for (const std::string& text : textBefore)
        PngText(out, text);
    ImageWriterPngChunk(out, "IDAT", ZlibCompress(PngFilteredRows(pixels, width, height, channels)));
    for (const std::string& text : textAfter)
        PngText(out, text);
    ImageWriterPngChunk(out, "IEND", {});
    return out;
}

ByteVector ImageWriterPpm(const uint8_t* rgb, int width, int height)
{
    CheckSize(width, height, 3);
    std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    ByteVector out(header.begin(), header.end());
    out.insert(out.end(), rgb, rgb + (size_t)width * height * 3);
    return out;
}

ByteVector ImageWriterPredictive(const uint8_t* pixels, int width, int height, int channels)
{
    CheckSize(width, height, channels);
    std::string header = std::string(channels == 4 ? "R7" : "R6") + "\n" + std::to_string(width) + " " +
                         std::to_string(height) + "\n";
    ByteVector out(header.begin(), header.end());
    auto at = [&](int x, int y, int c) { return (int)pixels[((size_t)y * width + x) * channels + c]; };
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            for (int c = 0; c < channels; c++) {
                int prediction;
                if (x == 0)
                    prediction = y == 0 ? 0 : at(x, y - 1, c);
                else if (y == 0)
                    prediction = at(x - 1, y, c);
                else
                    prediction = std::clamp(at(x - 1, y, c) + at(x, y - 1, c) - at(x - 1, y - 1, c), 0, 255);
                // The difference wraps to a byte. With left 250, up 240 and upper left 200 the
                // prediction is 290, clamped to 255; a value of 252 is then stored as -3, that is
                // 253.
                out.push_back((uint8_t)(at(x, y, c) - prediction));
            }
        }
    }
    return out;
}

ByteVector ImageWriterSeq(const std::vector<SeqFrame>& frames, const std::vector<int>& steps, int frameDuration,
                          int loop)
{
    if (frames.empty() || steps.empty() || frameDuration < 1)
        GeneratorFail("bad animation");
    std::string text = "ANIM1\n" + std::to_string(steps.size()) + " " + std::to_string(frames.size()) + " " +
                       std::to_string(frameDuration) + " " + std::to_string(loop) + "\n";
    for (size_t i = 0; i < steps.size(); i++) {
        // Steps are indices into frames, and frames may repeat: with 2 frames, the steps 0 1 0 are
        // valid and 2 is not.
        if (steps[i] < 0 || steps[i] >= (int)frames.size())
            GeneratorFail("animation step %d out of range", steps[i]);
        text += std::to_string(steps[i]) + (i + 1 < steps.size() ? " " : "\n");
    }
    ByteVector out(text.begin(), text.end());
    for (const SeqFrame& frame : frames) {
        // A frame without pixels is written as a reference line only; its width and height are not
        // looked at.
        if (frame.rgba.empty()) {
            std::string line = "PNG " + frame.pngName + "\n";
            out.insert(out.end(), line.begin(), line.end());
            continue;
        }
        // Must come before the predictive writer, which reads width * height * 4 bytes without
        // knowing the length of the buffer.
        if (frame.rgba.size() != (size_t)frame.width * frame.height * 4)
            GeneratorFail("animation frame of the wrong size");
        ByteVector image = ImageWriterPredictive(frame.rgba.data(), frame.width, frame.height, 4);
        out.insert(out.end(), image.begin(), image.end());
        // Ends the binary data, so that the next frame's header starts on a new line.
        out.push_back('\n');
    }
    return out;
}

ByteVector ImageWriterInfo(const std::vector<std::string>& keys)
{
    std::string text;
    for (const std::string& key : keys)
        text += key + "\n";
    return ByteVector(text.begin(), text.end());
}
