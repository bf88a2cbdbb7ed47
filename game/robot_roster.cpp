// The robot roster: the 80 robot riders with their personalities, bikes
// and gear, and the shuffled order race start takes them in.
#include "game/robot_roster.h"

#include "common/random.h"
#include "track/race_values.h"



// Gear, helmet, bike graphics (model + "-altN.png"), wheels.
#define ROBOT_SET1(number, personality, model) \
    {number, personality, model, "@rider_body-alt1.png", "@rider_head-alt1.png", "@" model "-alt1.png", "@wheels-alt1.png"}
// The model argument fills the model field and is also pasted into the bike texture name, so it
// has to be a string literal: "yz125" gives "@yz125-alt2.png".
#define ROBOT_SET2(number, personality, model) \
    {number, personality, model, "@rider_body-alt2.png", "@rider_head-alt2.png", "@" model "-alt2.png", "@wheels-alt2.png"}
// Only the rider's gear varies; gear is the digit pasted into the name, so "3" gives
// "@rider_body-alt3.png".
#define ROBOT_GEAR(number, personality, model, gear) \
    {number, personality, model, "@rider_body-alt" gear ".png", nullptr, nullptr, nullptr}
// The helmet digit picks the head texture alone. The bike graphics stay at alt1 whatever the
// digit: rider "22" has "@rider_head-alt2.png" with "@kx125-alt1.png".
#define ROBOT_HELMET(number, personality, model, helmet) \
    {number, personality, model, nullptr, "@rider_head-alt" helmet ".png", "@" model "-alt1.png", nullptr}
// Four nulls: the rider takes the model's default for each texture.
#define ROBOT_PLAIN(number, personality, model) {number, personality, model, nullptr, nullptr, nullptr, nullptr}



// Rows run in number order, so index i holds rider number 20 + i, and index 39 is "59". Keep
// exactly RobotRosterCount rows: one too many does not compile, but a missing one compiles and
// leaves a last entry whose pointers are all null.
const RobotRider RobotRoster[RobotRosterCount] = {
    ROBOT_PLAIN("20", "velmo", "kx125"),
    ROBOT_GEAR("21", "velmo", "kx125", "1"),
    ROBOT_HELMET("22", "velmo", "kx125", "2"),
    ROBOT_GEAR("23", "velmo", "kx125", "3"),
    ROBOT_SET1("24", "velmo", "kx125"),
    ROBOT_PLAIN("25", "velmo", "yz125"),
    ROBOT_GEAR("26", "velmo", "yz125", "2"),
    ROBOT_HELMET("27", "velmo", "yz125", "1"),
    ROBOT_GEAR("28", "velmo", "yz125", "3"),
    ROBOT_SET2("29", "velmo", "yz125"),
    ROBOT_PLAIN("30", "velmo", "cr125"),
    ROBOT_GEAR("31", "velmo", "cr125", "3"),
    ROBOT_HELMET("32", "velmo", "cr125", "3"),
    ROBOT_GEAR("33", "velmo", "cr125", "1"),
    ROBOT_SET1("34", "velmo", "cr125"),
    ROBOT_PLAIN("35", "velmo", "rm125"),
    ROBOT_GEAR("36", "velmo", "rm125", "2"),
    ROBOT_HELMET("37", "velmo", "rm125", "1"),
    ROBOT_GEAR("38", "velmo", "rm125", "3"),
    ROBOT_SET2("39", "velmo", "rm125"),

    ROBOT_PLAIN("40", "dovan", "crf250"),
    ROBOT_GEAR("41", "dovan", "crf250", "1"),
    ROBOT_HELMET("42", "dovan", "crf250", "2"),
    ROBOT_GEAR("43", "dovan", "crf250", "3"),
    ROBOT_SET1("44", "dovan", "crf250"),
    ROBOT_PLAIN("45", "dovan", "kx250f"),
    ROBOT_GEAR("46", "dovan", "kx250f", "2"),
    ROBOT_HELMET("47", "dovan", "kx250f", "3"),
    ROBOT_GEAR("48", "dovan", "kx250f", "1"),
    ROBOT_SET2("49", "dovan", "kx250f"),
    ROBOT_PLAIN("50", "dovan", "rmz250"),
    ROBOT_GEAR("51", "dovan", "rmz250", "3"),
    ROBOT_HELMET("52", "dovan", "rmz250", "1"),
    ROBOT_SET1("53", "dovan", "rmz250"),
    ROBOT_PLAIN("54", "dovan", "yz250f"),
    ROBOT_GEAR("55", "dovan", "yz250f", "1"),
    ROBOT_HELMET("56", "dovan", "yz250f", "2"),
    ROBOT_GEAR("57", "dovan", "yz250f", "2"),
    ROBOT_SET2("58", "dovan", "yz250f"),
    ROBOT_SET1("59", "dovan", "yz250f_se(2006)"),

    ROBOT_PLAIN("60", "velmo", "crf250"),
    ROBOT_GEAR("61", "velmo", "crf250", "2"),
    ROBOT_HELMET("62", "velmo", "crf250", "3"),
    ROBOT_GEAR("63", "velmo", "crf250", "1"),
    ROBOT_SET2("64", "velmo", "crf250"),
    ROBOT_PLAIN("65", "velmo", "kx250f"),
    ROBOT_GEAR("66", "velmo", "kx250f", "3"),
    ROBOT_HELMET("67", "velmo", "kx250f", "1"),
    ROBOT_GEAR("68", "velmo", "kx250f", "2"),
    ROBOT_SET1("69", "velmo", "kx250f"),
    ROBOT_PLAIN("70", "velmo", "rmz250"),
    ROBOT_GEAR("71", "velmo", "rmz250", "1"),
    ROBOT_HELMET("72", "velmo", "rmz250", "2"),
    ROBOT_GEAR("73", "velmo", "rmz250", "3"),
    ROBOT_SET2("74", "velmo", "rmz250"),
    ROBOT_PLAIN("75", "velmo", "yz250f"),
    ROBOT_GEAR("76", "velmo", "yz250f", "3"),
    ROBOT_HELMET("77", "velmo", "yz250f", "2"),
    ROBOT_SET1("78", "velmo", "yz250f"),
    ROBOT_SET2("79", "velmo", "yz250f_se(2006)"),

    ROBOT_SET1("80", "selbo", "crf250"),
    ROBOT_SET2("81", "selbo", "crf250"),
    ROBOT_SET1("82", "selbo", "crf250"),
    ROBOT_SET2("83", "selbo", "crf250"),
    ROBOT_SET1("84", "selbo", "crf250"),
    ROBOT_SET2("85", "selbo", "kx250f"),
    ROBOT_SET1("86", "selbo", "kx250f"),
    ROBOT_SET2("87", "selbo", "kx250f"),
    ROBOT_SET1("88", "selbo", "kx250f"),
    ROBOT_SET2("89", "selbo", "kx250f"),
    ROBOT_SET1("90", "selbo", "yz250f"),
    ROBOT_SET2("91", "selbo", "yz250f"),
    ROBOT_SET1("92", "selbo", "yz250f"),
    ROBOT_SET2("93", "selbo", "yz250f"),
    ROBOT_SET1("94", "selbo", "yz250f"),
    ROBOT_SET2("95", "selbo", "rmz250"),
    ROBOT_SET1("96", "selbo", "rmz250"),
    ROBOT_SET2("97", "selbo", "rmz250"),
    ROBOT_SET1("98", "selbo", "rmz250"),
    ROBOT_SET2("99", "selbo", "rmz250"),
};

// Fills order with the indices 0 to 79 and swaps from the top down, drawing once per swap. The
// generator's state carries on afterwards, so a later RobotDropTickDraw continues the sequence
// this seed began.
void RobotOrderShuffle(uint32_t seed, int32_t order[RobotRosterCount])
{
    // Starting from every index once, the swaps below can only rearrange them, so no robot is lost
    // or doubled.
    for (int32_t i = 0; i < RobotRosterCount; ++i)
        order[i] = i;
    // Seeding has to come before the first draw, or the order would depend on whatever was drawn
    // earlier.
    RandomSeed(seed);
    // Stops at 1, because i = 0 would make the remainder below a division by zero.
    for (uint32_t i = RobotRosterCount - 1; i >= 1; --i) {
        // The remainder is by i, not i + 1, so j is below i and an entry is not swapped with
        // itself. At i = 79, a draw whose upper bits are 80 gives j = 1, and entries 79 and 1
        // change places.
        uint32_t j = (RandomNext() >> 16) % i;
        int32_t kept = order[i];
        order[i] = order[j];
        order[j] = kept;
    }
}

// Takes one draw from the same generator as the shuffle, so calling it earlier or later changes
// what other callers draw.
int32_t RobotDropTickDraw()
{
    // The low 31 bits divided by 2^31 give a fraction from 0 up to but not including 1; 0x40000000
    // gives 0.5.
    double u = (double)(RandomNext() & 0x7FFFFFFFu) * (1.0 / 2147483648.0);
    // A fraction of 0.5 makes 14 seconds. The cast drops the part of a tick, so a full 15 seconds
    // is not reached.
    return (int32_t)((13.0 + 2.0 * u) * TicksPerSecond);
}
