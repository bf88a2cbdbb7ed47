// The program's own scanf over a DataFile. It reads through the stream's
// push-back byte, so the byte that ends a field stays unread for the next
// call, and knows only the conversions the game's text formats use.
#include "common/data_file.h"

#include "common/data_stream.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int ScanWidthUnlimited = 1000000;
constexpr int ScanExponentLimit = 1 << 20;  // far past any finite value at any width
// More significant digits than any value of the three stored types needs
// to round right; the ones past it only say whether anything follows.
constexpr int ScanDigitsKept = 12000;
constexpr int ScanQuickDigits = 19;  // always fit a uint64

// isspace in the "C" locale the game keeps, without a call a byte.
inline bool SpaceByte(unsigned char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

// A gzip stream's decoded bytes are scanned where they lie, so a member
// of nothing but white space costs its inflating alone.
void SkipSpaceDecoded(DataFile* stream)
{
    if (stream->pushedBack >= 0) {
        if (!SpaceByte((unsigned char)stream->pushedBack))
            return;
        stream->pushedBack = -1;
    }
    while (stream->pushedBack < 0) {
        unsigned char* at = stream->readPointer;
        unsigned char* end = stream->inflate.next_out;
        int64_t room = (int64_t)stream->sizeLimit - stream->position;
        if (end - at > room)
            end = at + room;
        unsigned char* p = at;
        while (p < end && SpaceByte(*p))
            ++p;
        stream->readPointer = p;
        stream->position += (int32_t)(p - at);
        if (p < end)
            return;
        int byte = DataFilePeekc(stream);
        if (byte < 0 || !SpaceByte((unsigned char)byte))
            return;
        stream->pushedBack = -1;
    }
}

// Consumes white space; 0 when the data ends.
int SkipSpace(DataFile* stream)
{
    if (stream->gzip)
        SkipSpaceDecoded(stream);
    int byte;
    while ((byte = DataFilePeekc(stream)) >= 0 && isspace(byte))
        DataFileGetc(stream);
    return byte >= 0;
}

int DigitWorth(int byte)
{
    if (byte >= '0' && byte <= '9')
        return byte - '0';
    if (byte >= 'a' && byte <= 'z')
        return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'Z')
        return byte - 'A' + 10;
    return 99;
}

// The number of "%f" as read: its significant digits (the leading zeros
// dropped) after a sign in text, and the first ones also as an integer.
struct ScanNumber {
    int negative;
    int kept;          // digits, at text + 1
    int cutNonZero;
    int64_t exponent;  // the power of ten of the last kept digit
    uint64_t leading;  // the first ScanQuickDigits of them
    char text[ScanDigitsKept + 32];  // room for a rounding digit and "e-N"
};

// The decimal number of "%f" (every character counts toward the width):
// 1 read into *number, 0 no digit.
int ScanDecimal(DataFile* stream, int width, ScanNumber* number)
{
    int negative = 0;
    int byte = DataFilePeekc(stream);
    if (width > 0 && (byte == '-' || byte == '+')) {
        negative = byte == '-';
        DataFileGetc(stream);
        --width;
    }
    char* digits = number->text + 1;
    int seen = 0, point = 0, kept = 0, cutNonZero = 0;
    int64_t exponent = 0;
    uint64_t leading = 0;
    while (width > 0) {
        byte = DataFilePeekc(stream);
        if (byte >= '0' && byte <= '9') {
            if (point)
                exponent--;
            if (kept < ScanDigitsKept) {
                if (byte != '0' || kept > 0) {
                    if (kept < ScanQuickDigits)
                        leading = leading * 10 + (uint64_t)(byte - '0');
                    digits[kept++] = (char)byte;
                }
            } else {
                exponent++;
                cutNonZero |= byte != '0';
            }
            seen = 1;
        } else if (byte == '.' && !point) {
            point = 1;
            seen = 1;  // "." alone reads as 0, as stored files may hold it
        } else {
            break;
        }
        DataFileGetc(stream);
        --width;
    }
    if (width > 0 && ((byte = DataFilePeekc(stream)) == 'e' || byte == 'E')) {
        DataFileGetc(stream);
        --width;
        int exponentNegative = 0;
        byte = DataFilePeekc(stream);
        if (width > 0 && (byte == '-' || byte == '+')) {
            exponentNegative = byte == '-';
            DataFileGetc(stream);
            --width;
        }
        int64_t written = 0;
        while (width > 0 && (byte = DataFilePeekc(stream)) >= '0' && byte <= '9') {
            if (written < ScanExponentLimit)
                written = written * 10 + (byte - '0');
            DataFileGetc(stream);
            --width;
        }
        exponent += exponentNegative ? -written : written;
    }
    // Checked only now: the exponent's bytes are consumed even without
    // digits.
    if (!seen)
        return 0;
    number->negative = negative;
    number->kept = kept;
    number->cutNonZero = cutNonZero;
    number->exponent = exponent;
    number->leading = leading;
    return 1;
}

// The number as "[+-]DIGITSeN" for the C library's correctly rounded
// conversion.
const char* ScanText(ScanNumber* number)
{
    char* text = number->text;
    text[0] = number->negative ? '-' : '+';
    char* end = text + 1 + number->kept;
    int64_t exponent = number->exponent;
    // A digit cut off that was not 0 still rounds a halfway value up.
    if (number->cutNonZero) {
        *end++ = '1';
        exponent--;
    }
    *end++ = 'e';
    if (exponent < 0)
        *end++ = '-';
    uint64_t magnitude = exponent < 0 ? 0 - (uint64_t)exponent : (uint64_t)exponent;
    char reversed[24];
    int length = 0;
    do {
        reversed[length++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (length > 0)
        *end++ = reversed[--length];
    *end = 0;
    return text;
}

// The C library's conversion, errno kept as it was: its ERANGE is no
// business of the caller's.
template <typename T>
T ScanConvert(ScanNumber* number, T (*convert)(const char*, char**))
{
    int error = errno;
    T value = convert(ScanText(number), nullptr);
    errno = error;
    return value;
}

long double ScanLongDouble(ScanNumber* number)
{
    if (number->kept == 0)
        return number->negative ? -0.0L : 0.0L;
    return ScanConvert(number, strtold);
}

// A short mantissa and a power of ten that are both exact doubles make
// one IEEE operation, so the result is correctly rounded.
int ScanQuickDouble(const ScanNumber* number, double* value)
{
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    int64_t exponent = number->exponent;
    if (number->kept > ScanQuickDigits || number->leading > (uint64_t)1 << 53 || exponent < -22 || exponent > 22)
        return 0;
    auto mantissa = (double)number->leading;
    double magnitude = exponent < 0 ? mantissa / powers[-exponent] : mantissa * powers[exponent];
    *value = number->negative ? -magnitude : magnitude;
    return 1;
}

double ScanDouble(ScanNumber* number)
{
    if (number->kept == 0)
        return number->negative ? -0.0 : 0.0;
    double value;
    if (ScanQuickDouble(number, &value))
        return value;
    return ScanConvert(number, strtod);
}

float ScanFloat(ScanNumber* number)
{
    if (number->kept == 0)
        return number->negative ? -0.0f : 0.0f;
    // Rounding to double and then to float goes wrong only from a double
    // just halfway between two floats. The quick double lies among normal
    // floats, where halfway reads 1 << 28 in its low 29 bits.
    double wide;
    if (ScanQuickDouble(number, &wide)) {
        uint64_t bits;
        memcpy(&bits, &wide, sizeof bits);
        if ((bits & 0x1fffffff) != 0x10000000)
            return (float)wide;
    }
    return ScanConvert(number, strtof);
}

// The set of "%[...]" from format (just after '['); returns the format
// position after the closing ']'.
const char* ScanSet(const char* format, bool member[256])
{
    int exclusive = 0;
    if (*format == '^') {
        exclusive = 1;
        ++format;
    }
    bool listed[256] = {};
    const char* start = format;
    while (*format && (*format != ']' || format == start)) {
        auto first = (unsigned char)*format;
        if (format[1] == '-' && format[2] && format[2] != ']' && first <= (unsigned char)format[2]) {
            for (int byte = first; byte <= (unsigned char)format[2]; ++byte)
                listed[byte] = true;
            format += 3;
        } else {
            listed[first] = true;
            ++format;
        }
    }
    for (int byte = 0; byte < 256; ++byte)
        member[byte] = listed[byte] != (exclusive != 0);
    return *format == ']' ? format + 1 : format;
}

int32_t BytesConsumed(const DataFile* stream) { return stream->position - (stream->pushedBack >= 0 ? 1 : 0); }

} // namespace

int DataFileScanNumber(DataFile* stream, va_list* args, int base, int width, int flags)
{
    int byte = DataFilePeekc(stream);
    if (byte < 0)
        return -1;
    int negative = 0;
    if (width > 0 && (byte == '-' || byte == '+')) {
        negative = byte == '-';
        DataFileGetc(stream);
        --width;
    }
    int digits = 0;
    if (base == 0 && width > 0) {
        byte = DataFilePeekc(stream);
        if (byte >= '1' && byte <= '9') {
            base = 10;
        } else if (byte == '0') {
            DataFileGetc(stream);
            --width;
            base = 8;
            digits = 1;
            byte = DataFilePeekc(stream);
            if (width > 0 && (byte == 'x' || byte == 'X')) {
                DataFileGetc(stream);
                --width;
                base = 16;
                digits = 0;
            }
        } else {
            return 0;
        }
    }
    // Unsigned, so an overflowing number wraps as 32-bit arithmetic does.
    uint32_t value = 0;
    while (width > 0 && base > 0) {
        int worth = DigitWorth(DataFilePeekc(stream));
        if (worth >= base)
            break;
        value = value * (uint32_t)base + (uint32_t)worth;
        DataFileGetc(stream);
        --width;
        ++digits;
    }
    if (digits == 0)
        return 0;
    if (negative)
        value = 0u - value;
    if (!(flags & DataScanSuppress)) {
        if (flags & DataScanShort)
            *va_arg(*args, short*) = (short)(uint16_t)value;
        else
            *va_arg(*args, int*) = (int)value;
    }
    return 1;
}

int DataFileVScanf(DataFile* stream, const char* format, va_list args)
{
    va_list cursor;
    va_copy(cursor, args);
    int count = 0;
    int32_t start = BytesConsumed(stream);
    int result = -2;  // -2: still going
    while (result == -2 && *format) {
        auto f = (unsigned char)*format;
        if (isspace(f)) {
            SkipSpace(stream);
            ++format;
            continue;
        }
        if (f != '%' || format[1] == '%') {
            format += f == '%' ? 2 : 1;
            int byte = DataFileGetc(stream);
            if (byte != (f == '%' ? '%' : f)) {
                if (byte >= 0)
                    stream->pushedBack = byte;
                result = -1;
            }
            continue;
        }
        ++format;
        int flags = 0, longs = 0, width = -1;
        for (;; ++format) {
            char c = *format;
            if (c == '*')
                flags |= DataScanSuppress;
            else if (c == 'h')
                flags |= DataScanShort;
            else if (c == 'l')
                longs++;
            else if (c == 'L' || c == 'q')
                longs = 2;
            else if (c >= '0' && c <= '9')
                width = width < 0 ? c - '0' : width < ScanWidthUnlimited ? width * 10 + (c - '0') : width;
            else
                break;
        }
        char conversion = *format;
        if (!conversion)
            break;
        ++format;
        if (width < 0)
            width = conversion == 'c' ? 1 : ScanWidthUnlimited;
        int inputFailure = count > 0 ? count : -1;
        int store = !(flags & DataScanSuppress);
        switch (conversion) {
        case 'd':
        case 'i':
        case 'o':
        case 'x':
        case 'X': {
            if (!SkipSpace(stream)) {
                result = inputFailure;
                break;
            }
            int base = conversion == 'd' ? 10 : conversion == 'i' ? 0 : conversion == 'o' ? 8 : 16;
            if (DataFileScanNumber(stream, &cursor, base, width, flags) != 1)
                result = count;
            else
                count += store;
            break;
        }
        case 'f': {
            if (!SkipSpace(stream)) {
                result = inputFailure;
                break;
            }
            ScanNumber number;
            if (!ScanDecimal(stream, width, &number)) {
                result = count;
                break;
            }
            if (store) {
                if (longs >= 2)
                    *va_arg(cursor, long double*) = ScanLongDouble(&number);
                else if (longs == 1)
                    *va_arg(cursor, double*) = ScanDouble(&number);
                else
                    *va_arg(cursor, float*) = ScanFloat(&number);
                count++;
            }
            break;
        }
        case 's': {
            if (!SkipSpace(stream)) {
                result = inputFailure;
                break;
            }
            char* out = store ? va_arg(cursor, char*) : nullptr;
            int byte;
            while (width > 0 && (byte = DataFilePeekc(stream)) >= 0 && !isspace(byte)) {
                DataFileGetc(stream);
                if (out)
                    *out++ = (char)byte;
                --width;
            }
            if (out) {
                *out = 0;
                count++;
            }
            break;
        }
        case 'c': {
            char* out = store ? va_arg(cursor, char*) : nullptr;
            for (int i = 0; i < width && result == -2; ++i) {
                int byte = DataFileGetc(stream);
                if (byte < 0)
                    result = inputFailure;
                else if (out)
                    out[i] = (char)byte;
            }
            if (result == -2 && out)
                count++;
            break;
        }
        case '[': {
            bool member[256];
            format = ScanSet(format, member);
            char* out = store ? va_arg(cursor, char*) : nullptr;
            if (DataFilePeekc(stream) < 0) {
                result = inputFailure;
                break;
            }
            int taken = 0, byte;
            while (taken < width && (byte = DataFilePeekc(stream)) >= 0 && member[byte]) {
                DataFileGetc(stream);
                if (out)
                    out[taken] = (char)byte;
                ++taken;
            }
            if (taken == 0) {
                result = count;
                break;
            }
            if (out) {
                out[taken] = 0;
                count++;
            }
            break;
        }
        case 'n': {
            if (store) {
                int32_t consumed = BytesConsumed(stream) - start;
                if (flags & DataScanShort)
                    *va_arg(cursor, short*) = (short)consumed;
                else
                    *va_arg(cursor, int*) = consumed;
            }
            break;
        }
        default:
            result = count;
            break;
        }
    }
    va_end(cursor);
    return result == -2 ? count : result;
}

int DataFileScanf(DataFile* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = DataFileVScanf(stream, format, args);
    va_end(args);
    return result;
}

int DataFileReadInt(DataFile* stream)
{
    int value;
    if (DataFileScanf(stream, "%d", &value) == 1)
        return value;
    return INT_MIN;
}

int DataFileSkipComments(DataFile* stream)
{
    for (;;) {
        int consumed = 0;
        DataFileScanf(stream, " #%*[^\n]%n", &consumed);
        if (consumed <= 0)
            return 0;
    }
}
