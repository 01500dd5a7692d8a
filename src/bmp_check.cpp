// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The image header check. It reads the headers the way SDL 1.2's BMP loader
// reads them, and refuses what that loader would choke on or decode wrongly.
#include "bmp_check.h"

static const long kMaxImageSide = 4096;  // pixels, either dimension

static unsigned le16(const unsigned char *p) { return p[0] | p[1] << 8; }
static unsigned long le32(const unsigned char *p)
{
    return le16(p) | static_cast<unsigned long>(le16(p + 2)) << 16;
}

const char *bmp_problem(SDL_RWops *rw)
{
    const long size = SDL_RWseek(rw, 0, RW_SEEK_END);
    unsigned char h[54] = {0};
    const long got = SDL_RWseek(rw, 0, RW_SEEK_SET) == 0 ? SDL_RWread(rw, h, 1, sizeof h) : -1;
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    if (got <= 0 || size <= 0)
        return "file is empty or cannot be read";
    if (got < 26 || h[0] != 'B' || h[1] != 'M')
        return "not a BMP image";

    // The info header is the old 12-byte OS/2 one, whose width and height are
    // unsigned 16-bit (SDL reads them so: an OS/2 image is always stored
    // bottom-up) and whose palette entries are 3 bytes; or the Windows one,
    // 40 bytes or more, with signed 32-bit sizes (a negative height is a
    // top-down image) and 4-byte palette entries.
    const unsigned long offset = le32(h + 10), info = le32(h + 14);
    long width, height;
    unsigned bpp;
    unsigned long compression = 0, colours = 0;
    if (info == 12) {
        width = le16(h + 18);
        height = le16(h + 20);
        bpp = le16(h + 24);
    } else if (info >= 40 && info <= 1024 && got == static_cast<long>(sizeof h)) {
        width = static_cast<Sint32>(le32(h + 18));
        height = static_cast<Sint32>(le32(h + 22));
        bpp = le16(h + 28);
        compression = le32(h + 30);
        colours = le32(h + 46);
    } else {
        return "not a BMP image (bad header)";
    }

    if (compression != 0 && !(compression == 3 && (bpp == 16 || bpp == 32)))
        return "compressed BMP images are not supported";
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return "unsupported number of bits per pixel";
    if (width <= 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
        height < -kMaxImageSide)
        return "image size is zero or too large";
    if (bpp <= 8 && colours > (1ul << bpp))
        return "palette larger than the image depth allows";

    // Everything SDL will read must be in the file.
    const unsigned long rows = static_cast<unsigned long>(height < 0 ? -height : height);
    const unsigned long pitch = (static_cast<unsigned long>(width) * bpp + 31) / 32 * 4;
    const unsigned long entry = info == 12 ? 3 : 4;
    const unsigned long palette = bpp <= 8 ? entry * (colours ? colours : 1ul << bpp) : 0;
    if (14 + info + palette > static_cast<unsigned long>(size) ||
        offset > static_cast<unsigned long>(size) ||
        pitch * rows > static_cast<unsigned long>(size) - offset)
        return "file is truncated";
    return nullptr;
}
