// Damaged copies of a file for the readers' hostile-input tests: a gzip
// member of given bytes, and a seeded sweep of mutations (truncations at
// every record boundary, flipped bytes, huge and negative numbers, NaN,
// infinities, long and outside names).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

inline std::string GzipBytes(const std::string& bytes)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
    z.next_in = (Bytef*)bytes.data();
    z.avail_in = (uInt)bytes.size();
    z.next_out = (Bytef*)out.data();
    z.avail_out = (uInt)out.size();
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// piece count times over: a declared list of a given length.
inline std::string HostileRepeated(const std::string& piece, int count)
{
    std::string out;
    out.reserve(piece.size() * (size_t)count);
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// count mutations of original from seed; the same seed gives the same set.
inline std::vector<std::string> HostileMutations(const std::string& original, unsigned seed, int count)
{
    static const char* const Words[] = {"3.4e38", "-1e38", "1e39", "-2147483648", "2147483647", "nan", "inf",
                                        "-inf", "0", "-1", "1e-30", "0.001", "/etc/hostname", "/dev/stdin",
                                        "@../../x", "@x.png"};
    std::mt19937 random(seed);
    std::vector<std::string> out;
    // Cuts just before and after every line and bracket.
    for (size_t k = 0; k < original.size() && (int)out.size() < count / 4; k++)
        if (original[k] == '\n' || original[k] == '[' || original[k] == ']') {
            out.push_back(original.substr(0, k));
            out.push_back(original.substr(0, k + 1));
        }
    while ((int)out.size() < count && !original.empty()) {
        std::string m = original;
        size_t at = random() % m.size();
        switch (random() % 4) {
        case 0:
            m[at] = (char)(m[at] ^ (1 << (random() % 8)));
            break;
        case 1: {
            // A number or word replaced by a hostile one.
            size_t end = m.find_first_of(" \t\n[]", at);
            m.replace(at, end == std::string::npos ? std::string::npos : end - at, Words[random() % std::size(Words)]);
            break;
        }
        case 2:
            m.insert(at, std::string(2000 + random() % 3000, 'a'));
            break;
        default:
            m.insert(at, std::string(" ") + Words[random() % std::size(Words)] + " ");
            break;
        }
        out.push_back(m);
    }
    return out;
}
