// Small PNG files for the image tests, written with libpng directly.
#pragma once

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

// What PngFixture writes. The caller fills rows with equally long rows, back to back: 2 x 2 RGB at
// 8 bits takes 12 bytes, which PngFixture divides by the height into a stride of 6.
struct PngPicture {
    int width = 1, height = 1;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::vector<unsigned char> rows;  // packed as libpng wants them, big-endian 16-bit
    std::vector<png_color> palette;
    int trnsGrey = -1;                // a grey transparency chunk when >= 0
    std::vector<std::string> textBefore, textAfter;
    int interlace = 0;
};

// Entries alternate by index between plain and compressed text, so a list of two covers both.
// libpng copies key and text into info, so the local array may go on return.
inline void PngFixtureTexts(png_structp png, png_infop info, const std::vector<std::string>& texts)
{
    std::vector<png_text> chunks(texts.size());
    for (size_t i = 0; i < texts.size(); i++) {
        chunks[i].compression = i % 2 ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = (png_charp) "Comment";
        chunks[i].text = (png_charp)texts[i].c_str();
        chunks[i].text_length = texts[i].size();
    }
    if (!chunks.empty())
        png_set_text(png, info, chunks.data(), (int)chunks.size());
}

inline bool PngFixture(const std::string& path, const PngPicture& picture)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    // A libpng error in the writing calls below jumps back here with a nonzero value, so a picture
    // libpng rejects gives false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colourType,
                 picture.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), (int)picture.palette.size());
    if (picture.trnsGrey >= 0) {
        png_color_16 colour{};
        colour.gray = (png_uint_16)picture.trnsGrey;
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    PngFixtureTexts(png, info, picture.textBefore);
    png_write_info(png, info);
    size_t stride = picture.rows.size() / (size_t)picture.height;
    std::vector<png_bytep> rows;
    for (int y = 0; y < picture.height; y++)
        rows.push_back((png_bytep)picture.rows.data() + (size_t)y * stride);
    png_write_image(png, rows.data());
    // png_write_end writes the texts held by endInfo, which puts them behind the image data; those
    // in info went out with png_write_info.
    PngFixtureTexts(png, endInfo, picture.textAfter);
    png_write_end(png, endInfo);
    // Freed while png still exists, since the next call frees only png and info.
    png_destroy_info_struct(png, &endInfo);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so a failed close counts as a failed
    // write.
    return fclose(file) == 0;
}
