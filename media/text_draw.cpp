// Text drawn with MainFont as indexed quads, 256 to a draw call.
#include "media/font.h"

#include <GL/gl.h>

#include <cstdint>

namespace {

// Draws strings as textured quads in a space where a line is one unit high and the pen starts at
// the origin. TextDraw sets the GL state and walks the bytes; visible characters go through
// BatchAdd into a shared batch, which BatchFlush draws when it is full and once more at the end.
// The shadowed, centred and right-aligned forms only shift the current matrix and then call
// TextDraw. The hook, when set, receives the quad count of each draw call.
void (*BatchHook)(int quads);

struct TextBatch {
    float vertices[TextBatchQuads * 4 * 3];
    float texcoords[TextBatchQuads * 4 * 2];
    uint32_t indices[TextBatchQuads * 6];
    int quads;
};

// An empty batch returns at once, so the hook never sees 0. Both arrays are switched off again to
// keep them out of later drawing.
void BatchFlush(TextBatch* batch)
{
    if (batch->quads == 0)
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, batch->vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, batch->texcoords);
    glDrawElements(GL_TRIANGLES, batch->quads * 6, GL_UNSIGNED_INT, batch->indices);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (BatchHook)
        BatchHook(batch->quads);
    batch->quads = 0;
}

void BatchAdd(TextBatch* batch, float x, float y, unsigned char c)
{
    const float* r = MainFont.rect[c];
    float a = MainFont.advance[c];
    int q = batch->quads;
    float* v = batch->vertices + q * 12;
    // Corners run top left, top right, bottom left, bottom right, and the texture coordinates
    // below must keep that order.
    const float corners[12] = {x, y + 1, 0, x + a, y + 1, 0, x, y, 0, x + a, y, 0};
    for (int i = 0; i < 12; i++)
        v[i] = corners[i];
    float* t = batch->texcoords + q * 8;
    const float coords[8] = {r[0], r[1], r[2], r[1], r[0], r[3], r[2], r[3]};
    for (int i = 0; i < 8; i++)
        t[i] = coords[i];
    uint32_t base = (uint32_t)q * 4;
    uint32_t* index = batch->indices + q * 6;
    // Two counter-clockwise triangles sharing the diagonal from corner 2 to corner 1. Quad 3 has
    // base 12 and gets 14, 13, 12, 14, 15, 13.
    const uint32_t order[6] = {2, 1, 0, 2, 3, 1};
    for (int i = 0; i < 6; i++)
        index[i] = base + order[i];
    // Flushing as soon as the batch is full keeps the next quad inside the arrays.
    if (++batch->quads == TextBatchQuads)
        BatchFlush(batch);
}

int OnlyWhiteSpace(const char* text)
{
    for (const unsigned char* c = (const unsigned char*)text; *c; c++)
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r' && *c != '\v' && *c != '\f')
            return 0;
    return 1;
}

// Black at half the text's alpha, 1/16 of a line right and down. It must be drawn before the text,
// which is then blended over it.
void ShadowDraw(float alpha, const char* text)
{
    glPushMatrix();
    glTranslatef(1.0f / 16, -1.0f / 16, 0);
    TextDraw(0, 0, 0, alpha * 0.5f, text);
    glPopMatrix();
}

void MovedDraw(float dx, float red, float green, float blue, float alpha, const char* text, int shadow)
{
    glPushMatrix();
    glTranslatef(dx, 0, 0);
    if (shadow)
        ShadowDraw(alpha, text);
    TextDraw(red, green, blue, alpha, text);
    glPopMatrix();
}

} // namespace

void TextDrawSetBatchHook(void (*hook)(int quads)) { BatchHook = hook; }

void TextDraw(float red, float green, float blue, float alpha, const char* text)
{
    // Returns before any GL call, so blank text leaves the state untouched.
    if (!text || OnlyWhiteSpace(text) || !MainFont.texture)
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, MainFont.texture);
    glColor4f(red, green, blue, alpha);

    // The static batch is shared by all calls, so two threads must not draw text at once.
    static TextBatch batch;
    batch.quads = 0;
    float x = 0, y = 0;
    // Read as unsigned so that bytes above 127 do not index the font tables with negative numbers.
    for (const unsigned char* c = (const unsigned char*)text; *c; c++) {
        if (*c == '\n')
            y -= 1;
        else if (*c != ' ' && *c != '\t' && *c != '\r')
            BatchAdd(&batch, x, y, *c);
        // Blanks add no quad but still pass through here, so they can move the pen.
        x = TextPenAdvance(x, *c);
    }
    BatchFlush(&batch);
}

void TextDrawWhite(const char* text) { TextDraw(1, 1, 1, 1, text); }

void TextDrawShadowed(float red, float green, float blue, float alpha, const char* text)
{
    ShadowDraw(alpha, text);
    TextDraw(red, green, blue, alpha, text);
}

void TextDrawShadowedWhite(const char* text) { TextDrawShadowed(1, 1, 1, 1, text); }

void TextDrawCentred(float red, float green, float blue, float alpha, float left, float right, const char* text)
{
    // Half the spare room goes on the left: from 0 to 10, a text 4 wide starts at 3. One 12 wide
    // starts at -1 and overhangs both sides equally.
    MovedDraw(left + ((right - left) - TextWidth(text)) / 2, red, green, blue, alpha, text, 0);
}

void TextDrawCentredShadowed(float red, float green, float blue, float alpha, float left, float right,
                             const char* text)
{
    MovedDraw(left + ((right - left) - TextWidth(text)) / 2, red, green, blue, alpha, text, 1);
}

void TextDrawRightShadowed(float red, float green, float blue, float alpha, float right, const char* text)
{
    // The text ends at the right edge: with right 10 and width 4 it starts at 6.
    MovedDraw(right - TextWidth(text), red, green, blue, alpha, text, 1);
}
