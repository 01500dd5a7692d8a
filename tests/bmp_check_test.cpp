// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The image header check, one rule at a time. Each case starts from a small
// valid file that passes, and changes one header field (or the file's
// length) so that exactly the rule named breaks; the expected text is what
// the game prints after the file's name.
#include "bmp_check.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void put(std::string &b, size_t at, int bytes, std::uint32_t v)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// 1 x 1 pixel, 1 bit per pixel, Windows header (40 bytes), a palette of two
// colours, one row of 4 bytes: 66 bytes in all.
std::string windows_1bit()
{
    std::string b(66, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put(b, 2, 4, 66);   // file size
    put(b, 10, 4, 62);  // pixel data offset: 14 + 40 + 2 * 4
    put(b, 14, 4, 40);  // info header size
    put(b, 18, 4, 1);   // width
    put(b, 22, 4, 1);   // height
    put(b, 26, 2, 1);   // planes
    put(b, 28, 2, 1);   // bits per pixel
    put(b, 34, 4, 4);   // image size
    put(b, 46, 4, 2);   // colours used
    put(b, 58, 4, 0xFFFFFF);  // the second colour: white
    return b;
}

// 1 x 1 pixel, 24 bits per pixel, OS/2 header (12 bytes), one row of 4
// bytes: 30 bytes in all.
std::string os2_24bit()
{
    std::string b(30, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put(b, 2, 4, 30);
    put(b, 10, 4, 26);  // 14 + 12
    put(b, 14, 4, 12);
    put(b, 18, 2, 1);   // width, unsigned 16-bit
    put(b, 20, 2, 1);   // height, unsigned 16-bit
    put(b, 22, 2, 1);   // planes
    put(b, 24, 2, 24);  // bits per pixel
    return b;
}

struct Edit {
    size_t at;
    int bytes;
    std::uint32_t value;
};

struct CheckCase {
    const char *name;
    std::string (*base)();
    std::vector<Edit> edits;
    long length;           // the file cut or grown to this many bytes; -1: as built
    const char *expected;  // nullptr: the file passes
    friend void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }
};

const char kEmpty[] = "file is empty or cannot be read";
const char kNotBmp[] = "not a BMP image";
const char kBadHeader[] = "not a BMP image (bad header)";
const char kCompressed[] = "compressed BMP images are not supported";
const char kDepth[] = "unsupported number of bits per pixel";
const char kSize[] = "image size is zero or too large";
const char kPalette[] = "palette larger than the image depth allows";
const char kTruncated[] = "file is truncated";

const CheckCase kCases[] = {
    // The bases, and files just inside the limits.
    {"windows_base_passes", windows_1bit, {}, -1, nullptr},
    {"os2_base_passes", os2_24bit, {}, -1, nullptr},
    {"top_down_passes", windows_1bit, {{22, 4, 0xFFFFFFFF}}, -1, nullptr},
    {"width_4096_passes", windows_1bit, {{18, 4, 4096}, {34, 4, 512}}, 62 + 512, nullptr},
    {"bitfields_16bit_passes", windows_1bit, {{28, 2, 16}, {30, 4, 3}, {46, 4, 0}}, -1, nullptr},

    // One case per rule.
    {"empty", windows_1bit, {}, 0, kEmpty},
    {"not_bmp", windows_1bit, {{0, 2, 'B' | 'X' << 8}}, -1, kNotBmp},
    {"bad_header", windows_1bit, {{14, 4, 20}}, -1, kBadHeader},
    {"compressed", windows_1bit, {{30, 4, 1}}, -1, kCompressed},
    {"bits_per_pixel", windows_1bit, {{28, 2, 2}}, -1, kDepth},
    {"size", windows_1bit, {{18, 4, 0}}, -1, kSize},
    {"palette", windows_1bit, {{46, 4, 3}}, -1, kPalette},
    {"truncated", windows_1bit, {}, 65, kTruncated},

    // More ways to break the same rules.
    {"too_short_for_a_header", windows_1bit, {}, 25, kNotBmp},
    {"windows_header_cut_short", windows_1bit, {}, 53, kBadHeader},
    {"bitfields_at_24_bits", windows_1bit, {{28, 2, 24}, {30, 4, 3}, {46, 4, 0}}, -1, kCompressed},
    {"zero_bits_per_pixel", os2_24bit, {{24, 2, 0}}, -1, kDepth},
    {"zero_height", windows_1bit, {{22, 4, 0}}, -1, kSize},
    {"width_4097", windows_1bit, {{18, 4, 4097}}, 62 + 516, kSize},
    {"top_down_4097", windows_1bit, {{22, 4, static_cast<std::uint32_t>(-4097)}}, -1, kSize},
    // SDL reads an OS/2 height as unsigned: 0xFFFF rows, not one top-down row.
    {"os2_height_ffff", os2_24bit, {{20, 2, 0xFFFF}}, -1, kSize},
    {"os2_width_4097", os2_24bit, {{18, 2, 4097}}, -1, kSize},
    {"palette_past_the_end", windows_1bit, {{46, 4, 0}, {28, 2, 8}}, -1, kTruncated},
    {"offset_past_the_end", windows_1bit, {{10, 4, 67}}, -1, kTruncated},
    {"os2_pixels_cut", os2_24bit, {}, 29, kTruncated},
};

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTest, NamesTheBrokenRule)
{
    const CheckCase &c = GetParam();
    std::string file = c.base();
    for (const Edit &e : c.edits)
        put(file, e.at, e.bytes, e.value);
    if (c.length >= 0)
        file.resize(static_cast<size_t>(c.length));
    // A real file, opened as the game opens its images (an empty memory
    // stream is refused by the SDL2-backed library).
    char path[] = "/tmp/rebondo-bmp-check-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    close(fd);
    SDL_RWops *rw = SDL_RWFromFile(path, "rb");
    unlink(path);
    ASSERT_NE(rw, nullptr) << SDL_GetError();
    const char *problem = bmp_problem(rw);
    if (c.expected == nullptr)
        EXPECT_EQ(problem, nullptr) << problem;
    else
        EXPECT_STREQ(problem, c.expected);
    EXPECT_EQ(SDL_RWtell(rw), 0);  // SDL then reads the file from its start
    SDL_RWclose(rw);
}

INSTANTIATE_TEST_SUITE_P(Rules, CheckTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
