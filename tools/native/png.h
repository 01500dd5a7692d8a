// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// A PNG file around pixels its writer has already filtered and compressed:
// the signature, the chunks with their CRC-32, and the zlib stream's frame
// with its Adler-32. The art generator (web icons, deflate's fixed codes)
// and packaging/bmp2png (the desktop's icons, stored blocks) each compress
// their own way and write the file this way.
#ifndef REBONDO_TOOLS_PNG_H
#define REBONDO_TOOLS_PNG_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using png_bytes = std::vector<unsigned char>;

// PNG's colour types of 8-bit samples.
constexpr unsigned char kPngRgb = 2;
constexpr unsigned char kPngRgba = 6;

inline void png_put32(png_bytes &b, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<unsigned char>(v >> shift));
}

// CRC-32 of b from index `from` to its end, as PNG's chunks carry it.
inline std::uint32_t png_crc32(const png_bytes &b, std::size_t from)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < b.size(); ++i) {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

inline std::uint32_t png_adler32(const png_bytes &raw)
{
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// A chunk: the length, the type, the data, the CRC of type and data.
inline void png_chunk(png_bytes &png, const char *type, const png_bytes &data)
{
    png_put32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t from = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    png_put32(png, png_crc32(png, from));
}

// The zlib stream of `raw` (the filtered rows), given deflate's blocks of it.
inline png_bytes png_zlib(const png_bytes &deflated, const png_bytes &raw)
{
    png_bytes z(2 + deflated.size());
    z[0] = 0x78;  // deflate, 32 KiB window, no dictionary
    z[1] = 0x01;
    std::copy(deflated.begin(), deflated.end(), z.begin() + 2);
    png_put32(z, png_adler32(raw));
    return z;
}

// The whole file: a w x h image of 8-bit samples of the colour type, not
// interlaced, whose rows `zlib` holds.
inline png_bytes png_file(std::uint32_t w, std::uint32_t h, unsigned char colour, const png_bytes &zlib)
{
    png_bytes header;
    png_put32(header, w);
    png_put32(header, h);
    header.insert(header.end(), {8, colour, 0, 0, 0});  // 8 bits, deflate, filters per row, no interlace
    png_bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png_chunk(png, "IHDR", header);
    png_chunk(png, "IDAT", zlib);
    png_chunk(png, "IEND", {});
    return png;
}

#endif
