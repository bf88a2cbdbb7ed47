// The generator's writers for the image formats the game reads: RGB and
// RGBA PNG with text chunks, binary PPM, the predictive "R6"/"R7" images,
// "ANIM1" animations (".seq") and ".info" option files. All in memory,
// byte for byte the same on every run.
#pragma once

#include "tools/archive_writer.h"

#include <cstdint>
#include <string>
#include <vector>

// channels 3 (RGB) or 4 (RGBA), rows top to bottom. The texts become tEXt
// chunks (keyword "Comment") before and after the image data, in order.
ByteVector ImageWriterPng(const uint8_t* pixels, int width, int height, int channels,
                          const std::vector<std::string>& textBefore = {},
                          const std::vector<std::string>& textAfter = {});
// Appends one PNG chunk: its length, type, data and CRC.
void ImageWriterPngChunk(ByteVector& out, const char type[5], const ByteVector& data);
// "P6" with maxval 255.
ByteVector ImageWriterPpm(const uint8_t* rgb, int width, int height);
// "R6" (channels 3) or "R7" (channels 4): each byte the channel minus its
// prediction from the left, upper and upper-left values, modulo 256.
ByteVector ImageWriterPredictive(const uint8_t* pixels, int width, int height, int channels);

// One frame of an animation: inline R7 pixels, or the data name of a PNG.
struct SeqFrame {
    std::vector<uint8_t> rgba;  // width * height * 4 when inline
    int width = 0, height = 0;
    std::string pngName;        // used when rgba is empty
};
// "ANIM1", the header, the steps and the frames.
ByteVector ImageWriterSeq(const std::vector<SeqFrame>& frames, const std::vector<int>& steps, int frameDuration,
                          int loop);
// An ".info" companion: each key on a line of its own.
ByteVector ImageWriterInfo(const std::vector<std::string>& keys);
