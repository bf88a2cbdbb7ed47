// Drawing the race HUD over the scene: rev counter, position box, blue
// flag, lean indicator, track map, name tags and the start caption.
#include "game/race_overlay.h"

#include "bike/bike.h"
#include "bike/bike_drivetrain.h"
#include "bike/bike_laps.h"
#include "bike/bike_setup.h"
#include "bike/physics_world.h"
#include "common/console.h"
#include "game/frame_time.h"
#include "game/hud.h"
#include "game/points_series.h"
#include "game/race_outcome.h"
#include "game/race_results.h"
#include "game/race_state.h"
#include "game/run_options.h"
#include "game/startup_gl.h"
#include "media/font.h"
#include "media/overlay.h"
#include "media/scene_values.h"
#include "media/view_projection.h"
#include "settings/settings_store.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"
#include "track/timing_gates.h"
#include "track/track_load.h"

#include <ode/ode.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float RevCounterSide = 0.2334025f;   // half-side, times halfY
constexpr float PositionBoxUnit = 0.6227179f;  // times halfY
constexpr float MapSide = 0.4668050f;          // times halfY
constexpr float LeanScale = 0.93361f;          // times halfY
constexpr int NameTagRows = 30;
constexpr int NameTagRow = 28;
// In units of the position box's side, from the screen's lower left corner.
constexpr float BoxTextX = 0.37109375f, BoxTextY = 0.6796875f, BoxLetter = 0.0703125f;
constexpr int ScoreboardRows = 50;
// In scoreboard lines. The headings are drawn at half size and end at 38, which is the same edge,
// so the two change together.
constexpr float TableRight = 19.0f;

// (x0, y0) is the lower left corner and (x1, y1) the upper right, but t0 goes with y1, so t runs
// down the screen. Texturing is off and blending on when it returns.
void ImageQuad(unsigned texture, float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // GL_MODULATE multiplies the image by the current colour; without white here the last text or
    // marker colour would tint it.
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(x0, y1);
    glTexCoord2f(s0, t1);
    glVertex2f(x0, y0);
    glTexCoord2f(s1, t1);
    glVertex2f(x1, y0);
    glTexCoord2f(s1, t0);
    glVertex2f(x1, y1);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

// Sets no state but the colour, so texturing and blending have to be off before the call.
void FlatSquare(float r, float g, float b, float x, float y, float half)
{
    glColor4f(r, g, b, 1);
    glBegin(GL_QUADS);
    glVertex2f(x - half, y - half);
    glVertex2f(x + half, y - half);
    glVertex2f(x + half, y + half);
    glVertex2f(x - half, y + half);
    glEnd();
}

// Text whose line 0 starts at (x, y) in the current units, letters size high.
void TextAt(float x, float y, float size, float r, float g, float b, const std::string& text)
{
    if (text.empty())
        return;
    glPushMatrix();
    glTranslatef(x, y, 0);
    glScalef(size, size, size);
    TextDraw(r, g, b, 1, text.c_str());
    glPopMatrix();
}

// The width is measured in letters of size 1, so it is multiplied by size before it is taken from
// the right edge, which is in the caller's units.
void TextRightAt(float right, float y, float size, float r, float g, float b, float a, const std::string& text)
{
    glPushMatrix();
    glTranslatef(right - TextWidth(text.c_str()) * size, y, 0);
    glScalef(size, size, size);
    TextDraw(r, g, b, a, text.c_str());
    glPopMatrix();
}

// Works in a square from -1 to 1 whose centre lies one half-side in from the right and bottom
// edges, so the dial touches both. With the depth test off, the order of drawing alone puts the
// gear over the dial and the needle over both.
void RevCounterDraw(Bike* bike)
{
    float s = RevCounterSide * ScreenHalfHeight;
    glPushMatrix();
    glTranslatef(ScreenHalfWidth - s, -ScreenHalfHeight + s, -1);
    glScalef(s, s, s);
    if (HudTextures.tach)
        ImageQuad(HudTextures.tach, -1, -1, 1, 1, 0, 0, 1, 1);
    if (HudTextures.shifter) {
        int column, row;
        // The shifter image is a sheet of 3 by 3 cells. Column 1, row 2 takes s from 1/3 to 2/3
        // and t from 2/3 to 1, and the cell fills the middle third of the dial.
        HudGearCell(BikeGetGear(bike), &column, &row);
        float third = 1.0f / 3.0f;
        ImageQuad(HudTextures.shifter, -third, -third, third, third, (float)column * third, (float)row * third,
                  (float)(column + 1) * third, (float)(row + 1) * third);
    }
    // The needle is modelled pointing up, and a positive glRotatef angle turns it anticlockwise,
    // hence the minus. The turn affects whatever is drawn after it, so the dial and the gear must
    // come first.
    glRotatef(-HudNeedleDegrees(BikeEngineRpm(bike)), 0, 0, 1);
    glColor4f(0.75f, 0, 0, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 0.75f);
    glVertex2f(0.1f, 0.25f);
    glVertex2f(-0.1f, 0.25f);
    glEnd();
    glPopMatrix();
}

// Gathers the numbers into a HudPositionBox, lets HudPositionText word them, then sets the lines
// from the top down. Fields not filled in stay zero from the braces.
void PositionBoxDraw(int slot, Bike* bike)
{
    int row = HudStandingsRow(Standings, slot);
    HudPositionBox box{};
    box.number = BikeNumber(bike);
    box.timeTrial = TimeTrial.active;
    box.lap = BikeCurrentLap(bike);
    box.position = row + 1;
    // Ticks times TickSeconds gives seconds; at 128 ticks a second a gap of 192 ticks is 1.5 s.
    box.gapSeconds = (float)((double)HudGapTicks(Standings, row, HudSlotRiders) * TickSeconds);
    // A time trial keeps its lap times as ticks in TimeTrial, while in a race they are read from
    // the bike's own laps.
    if (TimeTrial.active) {
        box.lastLapSeconds = (float)((double)TimeTrial.lastLap * TickSeconds);
        box.bestLapSeconds = (float)((double)TimeTrial.bestLap * TickSeconds);
    } else {
        // Lap 1 is left out here just as RaceBestLap leaves it out, so no last lap is given until
        // the count passes 1.
        if (box.lap > 1)
            box.lastLapSeconds = BikeLapTime(bike, box.lap);
        int best = RaceBestLap(bike);
        box.bestLapSeconds = best > 0 ? BikeLapTime(bike, best) : 0.0f;
    }
    HudPositionLines lines = HudPositionText(box);
    float u = PositionBoxUnit * ScreenHalfHeight;
    glPushMatrix();
    glTranslatef(-ScreenHalfWidth, -ScreenHalfHeight, -1);
    glScalef(u, u, u);
    // The strip of the image from t 0.1875 to 0.875 is drawn at y = 1 - t, from 0.8125 down to
    // 0.125, so it keeps its proportions and the text positions match the whole image.
    if (HudTextures.pitboard)
        ImageQuad(HudTextures.pitboard, 0, 0.125f, 1, 0.8125f, 0, 0.1875f, 1, 0.875f);
    float y = BoxTextY;
    TextAt(BoxTextX, y, BoxLetter, 0, 0, 0, lines.number);
    // A line reaches upwards from its y, and the place is 1.25 letters high, so it needs more than
    // a single step below the number.
    y -= 2 * BoxLetter;
    TextAt(BoxTextX, y, BoxLetter * 1.25f, 0, 0, 0, lines.place);
    y -= BoxLetter;
    TextAt(BoxTextX, y, BoxLetter, 0, 0, 0, lines.gap);
    y -= BoxLetter;
    TextAt(BoxTextX, y, BoxLetter, 0, 0, 0, lines.last);
    // Without a last lap the best lap moves up into its line; the gap keeps its line even when
    // empty.
    if (!lines.last.empty())
        y -= BoxLetter;
    TextAt(BoxTextX, y, BoxLetter, 0, 0, 0, lines.best);
    glPopMatrix();
}

void BlueFlagsDraw(int slot)
{
    std::string text = HudBlueFlags(Standings, HudStandingsRow(Standings, slot), HudSlotRiders,
                                    TimingGates.firstLapCount, TimingGates.normalLapCount);
    if (text.empty())
        return;
    // A fifteenth of the half height makes the screen 30 lines high, and the bar is the lowest of
    // them.
    float line = ScreenHalfHeight / 15.0f;
    glPushMatrix();
    glTranslatef(0, -ScreenHalfHeight, -1);
    glScalef(line, line, line);
    // Dividing by the line height undoes the scale above, so the bar still spans the full width.
    float half = ScreenHalfWidth / line;
    DrawFilledRect(0, 0.5f, 1.0f, 0.5f, -half, 0, half, 1);
    TextDrawCentred(1, 1, 1, 1, -half, half, text.c_str());
    glPopMatrix();
}

// A bike's place on the map in map units, held a marker's reach inside the
// map's square so a rider off the field stays on its edge, not in the scene.
void MapPlace(Bike* bike, float extent, float reach, float* x, float* z)
{
    // The field runs from 0 to extent along x and z, and the height p[1] is not used. With an
    // extent of 1000 and a reach of 1/64, a bike at x = 1010 gives 1.01 and is held at 0.984. The
    // caller must have checked that extent is above 0.
    const dReal* p = dBodyGetPosition(BikeFrameBody(bike));
    *x = std::clamp((float)p[0] / extent, reach, 1.0f - reach);
    *z = std::clamp((float)p[2] / extent, reach, 1.0f - reach);
}

// The farthest corner of the arrow's shapes from its centre, in map units.
constexpr float MapArrowReach = 17.0f / 256;

// The viewed bike's arrowhead: tip along the heading, in map units.
void MapArrowDraw(Bike* bike, float mx, float mz)
{
    // ODE stores the rotation as rows of four, so r[2] and r[10] are the world x and z of the
    // body's z axis. The bike faces along -z, hence the minus signs.
    const dReal* r = dBodyGetRotation(BikeFrameBody(bike));
    float fx = -(float)r[2], fz = -(float)r[10];
    float n = std::sqrt(fx * fx + fz * fz);
    // A bike pointing straight up or down has no heading on the map. The negated test also turns
    // away a length that is not a number.
    if (!(n > 0))
        return;
    fx /= n;
    fz /= n;
    // Map-unit (a, b) = (x, z) with -z turned onto the heading; the map's
    // z runs down the screen.
    auto vertex = [&](float a, float b) {
        // Heading (0, -1) gives (mx + a, mz + b), the shape as listed with its tip up the map.
        // Heading (1, 0) gives (mx - b, mz + a), so the tip (0, -9) lands 9 units to the right.
        float px = mx - a * fz - b * fx, pz = mz + a * fx - b * fz;
        glVertex2f(px, -pz);
    };
    // In 1/256 of the map: a black arrow, then a smaller red one over it, which leaves a black
    // rim. The farthest corner (6, 15) is 16.2 from the centre, within the 17 of MapArrowReach; a
    // larger shape needs a larger reach.
    static const float Shapes[2][6][2] = {
        {{0, -9}, {-9, 9}, {9, 9}, {0, -9}, {-6, 15}, {6, 15}},
        {{0, -6}, {-6, 6}, {6, 6}, {0, -6}, {-3, 12}, {3, 12}},
    };
    for (int shape = 0; shape < 2; ++shape) {
        glColor4f(shape ? 1.0f : 0.0f, 0, 0, 1);
        glBegin(GL_TRIANGLES);
        for (const auto& v : Shapes[shape])
            vertex(v[0] / 256.0f, v[1] / 256.0f);
        glEnd();
    }
}

// Painted in layers without a depth test: the image, black squares for the riders, their coloured
// squares, and last the viewed bike's arrow.
void TrackMapDraw(int slot)
{
    // MapPlace divides by extent, so a terrain without a size gets no map.
    if (!TrackMapTexture || !ActiveTerrain || !(ActiveTerrain->extent > 0))
        return;
    float side = MapSide * ScreenHalfHeight, e = ActiveTerrain->extent;
    glPushMatrix();
    // Map units: (0, 0) the image's top-left, x right and z down to 1.
    glTranslatef(ScreenHalfWidth - side, ScreenHalfHeight, -1);
    glScalef(side, side, side);
    ImageQuad(TrackMapTexture, 0, -1, 1, 0, 0, 0, 1, 1);
    glDisable(GL_TEXTURE_2D);
    // ImageQuad leaves blending on, and the markers are meant to be solid.
    glDisable(GL_BLEND);
    // The black squares are twice as wide as the coloured ones and all go down first, so a rider's
    // border cannot cover another rider's colour.
    for (const RaceSlot& s : RaceSlots)
        if (s.bike) {
            float x, z;
            MapPlace(s.bike, e, 1.0f / 64, &x, &z);
            FlatSquare(0, 0, 0, x, -z, 1.0f / 64);
        }
    // From last place to first, so where riders bunch up the leader's square ends on top.
    for (int r = std::min(Standings.count, RaceSlotCount) - 1; r >= 0; --r) {
        Bike* bike = RaceSlots[Standings.rows[r].slot].bike;
        if (!bike)
            continue;
        float x, z;
        MapPlace(bike, e, 1.0f / 128, &x, &z);
        float y = -z;
        // Tested before the leader's case, so a leader who has finished turns grey and not green.
        if (BikeFinished(bike))
            FlatSquare(0.25f, 0.25f, 0.25f, x, y, 1.0f / 128);
        else if (r == 0)
            FlatSquare(0, 1, 0, x, y, 1.0f / 128);
        else
            FlatSquare(1, 1, 1, x, y, 1.0f / 128);
    }
    if (Bike* bike = RaceSlots[slot].bike) {
        float x, z;
        MapPlace(bike, e, MapArrowReach, &x, &z);
        MapArrowDraw(bike, x, z);
    }
    glPopMatrix();
}

void StartCaptionDraw()
{
    float alpha = HudCaptionAlpha(RaceClock.tick);
    // Once the caption has faded out, no lines are built for it.
    if (!(alpha > 0))
        return;
    const char* event = nullptr;
    // Each index is checked before it is used; outside a series event stays null and the caption
    // is made without it.
    if (SeriesEntered >= 0 && SeriesEntered < SeriesList.count && SeriesEnteredEvent >= 0 &&
        SeriesEnteredEvent < SeriesList.series[SeriesEntered].event_count)
        event = SeriesList.series[SeriesEntered].events[SeriesEnteredEvent].track_name;
    std::vector<std::string> lines =
        HudCaptionLines(event, TrackName.display, RaceLength.timeLimitTicks, RaceLength.extraLaps);
    glPushMatrix();
    glTranslatef(0, 0, -1);
    // Lines are 0.1 high at z = -1, so the span from -10 to 10 is centred on the middle of the
    // view.
    glScalef(0.1f, 0.1f, 0.1f);
    for (size_t i = 0; i < lines.size(); ++i) {
        glPushMatrix();
        glTranslatef(0, -(float)i, 0);
        TextDrawCentred(1, 1, 1, alpha, -10, 10, lines[i].c_str());
        glPopMatrix();
    }
    glPopMatrix();
}

// Handed to HudResultsRows together with RaceLapOf. Lap 0 with 0 seconds stands for a slot without
// a bike or without a timed lap.
int BestLapOf(int slot, float* seconds)
{
    Bike* bike = RaceSlots[slot].bike;
    int lap = bike ? RaceBestLap(bike) : 0;
    *seconds = lap > 0 ? BikeLapTime(bike, lap) : 0.0f;
    return lap;
}

// The table's lines drawn; returns the y below them.
float ResultsTableDraw(int slot, int final)
{
    // The final table reads the rows with penalties applied; until then the running order is
    // shown.
    const StandingsState& rows = final ? FinalStandings : Standings;
    std::vector<HudResultsRow> lines = HudResultsRows(rows, final, HudSlotRiders, RaceLapOf, BestLapOf);
    DrawFilledRect(0, 0, 0, 0.25f, 0, 1, TableRight, -0.5f);
    TextDrawCentred(1, 1, 1, 1, 0, TableRight, final ? "Final Results" : "Unofficial Results");
    glPushMatrix();
    glTranslatef(0, -1, 0);
    // The headings have half-size letters, so their column edges are twice those of the rows:
    // "Gap" from 12.5 to 23 covers 6.25 to 11.5 below.
    glScalef(0.5f, 0.5f, 0.5f);
    static const struct {
        const char* text;
        float left, right;
    } Heads[] = {{"Pos.", 0, 4},       {"No.", 4, 8},         {"Lap", 8, 12.5f},
                 {"Gap", 12.5f, 23},   {"Best Time", 23, 33}, {"BLap", 33, 38}};
    for (const auto& h : Heads)
        TextDrawCentred(1, 1, 1, 1, h.left, h.right, h.text);
    glPopMatrix();
    float y = -2;
    int drawn = 0;
    for (const HudResultsRow& line : lines) {
        // The viewed rider's row is white, the others are grey.
        float c = rows.rows[line.row].slot == slot ? 1.0f : 0.75f;
        // Shades the second, fourth and so on, over the height from y to y + 1 that the row's text
        // takes up.
        if (drawn++ % 2)
            DrawFilledRect(1, 1, 1, 0.25f, 0, y + 1, TableRight, y);
        TextRightAt(1.5f, y, 1, c, c, c, 1, line.position);
        TextRightAt(4, y, 1, c, c, c, 1, line.number);
        TextRightAt(6.25f, y, 1, c, c, c, 1, line.lap);
        TextRightAt(11, y, 1, c, c, c, 1, line.gap);
        TextRightAt(16.5f, y, 1, c, c, c, 1, line.bestLap);
        TextRightAt(19, y, 1, c, c, c, 1, line.bestLapNumber);
        y -= 1;
    }
    if (!final || FinalStandings.count <= 0)
        return y;
    const StandingsRow& winner = FinalStandings.rows[0];
    // Counted from the gate drop and not from tick 0, with the winner's own penalty already in
    // lastGateTick.
    TextAt(0, y, 1, 0.75f, 0.75f, 0.75f, HudTotalTimeLine(winner.lastGateTick - RaceClock.startTick));
    y -= 2;
    for (int r = 0; r < std::min(FinalStandings.count, RaceSlotCount); ++r) {
        const StandingsRow& row = FinalStandings.rows[r];
        Bike* bike = RaceSlots[row.slot].bike;
        if (!bike)
            continue;
        // A rider who crossed nothing stands at tick 0, as in the standings.
        int gates = BikeGateCount(bike);
        // The bike still holds its real last crossing, while the row holds that tick plus the
        // penalty, so the difference is the time added.
        int32_t crossed = gates > 0 ? BikeGateTick(bike, gates - 1) : 0;
        // This also finds riders who lost laps: FinalRowPenalise takes a lap away only while the
        // penalty is longer than it, so some time is left over.
        if (row.lastGateTick <= crossed)
            continue;
        // With a best lap of 7680 ticks, a penalty of 9000 can cost one lap and leave 1320 ticks,
        // shown as 10.3125 s before rounding.
        std::string text = HudPenaltyLine(BikeNumber(bike), BikeCurrentLap(bike) - RaceLapOf(row.gatesPassed),
                                          (float)((double)(row.lastGateTick - crossed) * TickSeconds));
        TextAt(0, y, 0.5f, 1, 0, 0, text);
        y -= 0.5f;
    }
    return y;
}

void StatisticsDraw(float x)
{
    std::vector<std::string> lines;
    if (SettingsStore.drawFps) {
        lines.push_back(HudFpsLine(FrameTimeExtremes.longest));
        // Reset on each drawing, so the line tells the longest frame since it was last drawn. The
        // value must be read before this, and 0 and 1 let the next frames set new extremes.
        FrameTimeExtremes.longest = 0.0;
        FrameTimeExtremes.shortest = 1.0;
    }
    if (SettingsStore.drawTime)
        lines.push_back(HudTimeLine(RaceClock.tick, RaceClock.startTick));
    if (SettingsStore.drawPing) {
        std::string ping = HudOwnPingLine();
        if (!ping.empty())
            lines.push_back(ping);
    }
    if (RunOptions.drawRenderStats) {
        // The order here, in Names and in HudRenderMaxima is the same; a new figure has to go into
        // the same place in each.
        const int now[HudRenderStatLines] = {ActiveTerrain ? ActiveTerrain->groundPolygonCount : 0,
                            RenderStats.models.triangles,
                            RenderStats.billboardsDrawn,
                            ActiveTerrain ? ActiveTerrain->decalDrawCount : 0,
                            RenderStats.textureChanges,
                            RenderStats.shaderChanges};
        static const char* const Names[HudRenderStatLines] = {"Ground polygons", "Model polygons",  "Billboards",
                                             "Decals",          "Texture Changes", "Shader Changes"};
        for (int i = 0; i < HudRenderStatLines; ++i) {
            // The maxima are not reset here, so they carry over from one drawing to the next.
            HudRenderMaxima[i] = std::max(HudRenderMaxima[i], now[i]);
            char text[96];
            snprintf(text, sizeof text, "%s - %d max=%d", Names[i], now[i], HudRenderMaxima[i]);
            lines.push_back(text);
        }
    }
    int shown = std::clamp(ConsoleRing.shownCount, 0, ConsoleShownMax);
    for (int i = 0; i < shown; ++i) {
        // Runs from the oldest shown line to the newest at head - 1. In C++ the remainder of a
        // negative number is negative: head 2 with 5 shown starts at -3, and adding the ring's
        // size brings it back into range.
        int index = ((ConsoleRing.head - shown + i) % ConsoleRingLines + ConsoleRingLines) % ConsoleRingLines;
        lines.push_back(ConsoleRing.lines[index]);
    }
    float y = 0;
    for (const std::string& line : lines) {
        glPushMatrix();
        glTranslatef(x, y, 0);
        TextDrawShadowedWhite(line.c_str());
        glPopMatrix();
        y -= 1;
    }
}

// Online, over another rider: his name near the bottom, across the view.
void NameTagDraw(int slot)
{
    const char* name = HudNameTag(slot);
    if (!name)
        return;
    OverlayBeginScaled(NameTagRows);
    glTranslatef(0, -(float)NameTagRow, 0);
    // With 30 rows the view is 30 times its aspect ratio wide, 40 at 4:3, and the name is centred
    // in that.
    TextDrawCentredShadowed(1, 1, 1, 1, 0, (float)NameTagRows * ScreenHalfWidth / ScreenHalfHeight, name);
    OverlayEnd();
}

}  // namespace

void DrawArcBand(float angle0, float angle1, float innerRadius, float outerRadius, const float* innerColour,
                 const float* outerColour)
{
    // n quads need n + 1 pairs of points, hence the loop up to and including n. Sine for x and
    // cosine for y put angle 0 at the top and turn clockwise.
    int n = HudArcSegments(angle0, angle1);
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= n; ++i) {
        float theta = angle0 + ((float)i / (float)n) * (angle1 - angle0);
        float s = std::sin(theta), c = std::cos(theta);
        glColor4fv(innerColour);
        glVertex2f(innerRadius * s, innerRadius * c);
        glColor4fv(outerColour);
        glVertex2f(outerRadius * s, outerRadius * c);
    }
    glEnd();
}

void DrawLeanIndicator(Bike* bike)
{
    dBodyID frame = BikeFrameBody(bike);
    const dReal* p = dBodyGetPosition(frame);
    float normal[3];
    // Reads ActiveTerrain unchecked; DrawRaceOverlay calls this only when there is one.
    TerrainNormal(ActiveTerrain, (float)p[0], (float)p[2], normal);
    dVector3 local;
    // In the bike's own frame the ground's normal is (0, 1) across and up when the bike stands
    // square to the slope, so atan2 gives 0. A normal of (0.5, 0.866) gives pi/6.
    dBodyVectorFromWorld(frame, normal[0], normal[1], normal[2], local);
    HudLeanBand band = HudLeanBandFor((float)std::atan2(local[0], local[1]));
    static const float Red[2][4] = {{1, 0, 0, 0}, {1, 0, 0, 0.25f}};
    static const float Black[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0.25f}};
    // The first colour is for the inner radius and fully transparent, the second for the outer one
    // at a quarter opacity.
    const float(*colours)[4] = band.red ? Red : Black;
    float k = LeanScale * ScreenHalfHeight;
    glPushMatrix();
    glTranslatef(0, 0, -1);
    glScalef(k, k, k);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawArcBand(band.angle0, band.angle1, 0.5f, 1.0f, colours[0], colours[1]);
    glDisable(GL_BLEND);
    glPopMatrix();
}

void DrawRaceOverlay(int slot)
{
    // Checked before any matrix or state is touched, as the parts drawn below index RaceSlots with
    // it.
    if (slot < 0 || slot >= RaceSlotCount)
        return;
    // The parts place themselves from the identity at z = -1, where ScreenHalfWidth and
    // ScreenHalfHeight are the edges; the scene's matrix comes back at the end.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The scene relies on the culling start-up turns on; the other states
    // it sets again each frame.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    if (Bike* bike = RaceSlots[slot].bike) {
        RevCounterDraw(bike);
        PositionBoxDraw(slot, bike);
        BlueFlagsDraw(slot);
        NameTagDraw(slot);
        if (SettingsStore.setup.leanIndicator.index && ActiveTerrain)
            DrawLeanIndicator(bike);
    }
    TrackMapDraw(slot);
    StartCaptionDraw();
    // Parts leave these in different states, so they are set to one known state for whatever is
    // drawn next.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    if (culling)
        glEnable(GL_CULL_FACE);
    glPopMatrix();
}

void DrawScoreboard(int slot)
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    OverlayBeginScaled(ScoreboardRows);
    int final = ResultsFinal == 1;
    float x = 0;
    if (HudResultsShown(final ? FinalStandings : Standings, HudSlotRiders)) {
        glPushMatrix();
        glTranslatef(0.25f, -0.25f, 0);
        ResultsTableDraw(slot, final);
        glPopMatrix();
        // The table is inset by 0.25 and ends at 19.25, so the statistics start a quarter of a
        // line beyond it. Without a table they begin at the left edge.
        x = TableRight + 0.5f;
    }
    StatisticsDraw(x);
    OverlayEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}
