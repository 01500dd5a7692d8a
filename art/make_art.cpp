// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// make_art: paints Rebondo's six images and writes them as BMP files.
//
//   make_art OUTDIR            the game's images: RGB565 (BI_BITFIELDS) for the
//                              five drawn on the 16-bit screen, 24-bit for the icon
//   make_art OUTDIR --24bit    all six as plain 24-bit BMPs, for comparing the
//                              cost of a frame
//   make_art OUTDIR --icons    the desktop's larger icons, icon-64.bmp and
//                              icon-128.bmp (24-bit), painted at their own size,
//                              and rebondo.ico for Windows (32, 64 and 128)
//   make_art OUTDIR --web      the browser version's icons as PNG files: favicon.png
//                              (32), icon-192.png, icon-512.png and icon-maskable.png
//                              (512, the court inside the circle a launcher may crop to)
//
// Deliberate choices:
// - Everything is painted with integer arithmetic from the tables below, so
//   the output is the same byte for byte on every machine and compiler; a test
//   regenerates the images and compares them with data/.
// - Lettering comes from the 5 x 7 pixel font below (with two rows for
//   descenders); no system font is read.
// - The ball and paddles are hard-edged shapes on exact white (255, 255, 255),
//   the colour key the game sets on them; no colour inside a shape maps to
//   white in RGB565.
// - The five images the game draws every frame or on the menu are stored in
//   the screen's own pixel format (16-bit, masks F800/07E0/001F), so blitting
//   them is a plain copy. The icon only goes to the window manager, which
//   takes it in full colour.
#include "png.h"
#include "rebondo.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Sizes and colours
// ---------------------------------------------------------------------------

// The window's size (kScreenW x kScreenH, from rebondo.h) is the size of the
// two full-screen images.
static const int kBallSide = 5;   // ball.bmp is 5 x 5
static const int kPaddleW = 10;   // bar_l.bmp and bar_r.bmp are 10 x 60
static const int kPaddleH = 60;
static const int kIconSide = 32;  // ico.bmp is 32 x 32
static const int kDesktopIconSides[] = {64, 128};  // --icons: for software centres
static const int kWebIconSides[] = {192, 512};      // --web: for the home screen
static const int kMaskableSide = 512;               // --web: icon-maskable.png
static const int kMaskableCourt = 320;              // its court, well inside the
                                                    // centre circle of 80 % a launcher keeps
static const int kPaddleStartY = kStartPaddle.y;  // where the menu shows the paddles

using Rgb = std::uint32_t;  // 0xRRGGBB

static const Rgb kKeyWhite = 0xFFFFFF;  // transparent in the ball and paddles

static const Rgb kField = 0x101830;       // the court
static const Rgb kFieldLine = 0x28385C;   // border, goal lines and centre circle
static const Rgb kCentreDash = 0x384C78;  // the dashed centre line

static const Rgb kBallBody = 0xF8A820;
static const Rgb kBallLight = 0xF8E8A0;
static const Rgb kBallShade = 0xC86810;
static const Rgb kBallRim = 0x904008;

// A paddle's palette, from its lit edge to its shaded edge.
struct PaddleColours {
    Rgb light, body, shade, rim;
};
static const PaddleColours kLeftPaddle = {0xA0F0F8, 0x30C8D8, 0x1888A0, 0x105868};
static const PaddleColours kRightPaddle = {0xF8B0C0, 0xF06080, 0xB02850, 0x701830};

static const Rgb kTitleTop = 0xF8E060;     // the title's gradient, top to bottom
static const Rgb kTitleBottom = 0xF87820;
static const Rgb kTitleShadow = 0x502010;
static const Rgb kText = 0xD8E0F0;         // labels
static const Rgb kTextDim = 0x8898C0;      // headings and separators
static const Rgb kKeyFace = 0xD0D8E8;      // key caps drawn around key names
static const Rgb kKeyEdge = 0x7080A8;
static const Rgb kKeyLetter = 0x182038;

// ---------------------------------------------------------------------------
// Canvas
// ---------------------------------------------------------------------------

struct Canvas {
    int w, h;
    std::vector<Rgb> px;  // row-major, top row first
};

static Canvas make_canvas(int w, int h, Rgb fill)
{
    return Canvas{w, h, std::vector<Rgb>(static_cast<size_t>(w) * h, fill)};
}

// Pixels outside the canvas are silently dropped.
static void plot(Canvas &c, int x, int y, Rgb colour)
{
    if (x >= 0 && y >= 0 && x < c.w && y < c.h)
        c.px[static_cast<size_t>(y) * c.w + x] = colour;
}

static void fill_rect(Canvas &c, int x, int y, int w, int h, Rgb colour)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            plot(c, i, j, colour);
}

static void frame_rect(Canvas &c, int x, int y, int w, int h, Rgb colour)
{
    fill_rect(c, x, y, w, 1, colour);
    fill_rect(c, x, y + h - 1, w, 1, colour);
    fill_rect(c, x, y, 1, h, colour);
    fill_rect(c, x + w - 1, y, 1, h, colour);
}

// A one-pixel circle outline, by the midpoint method.
static void circle(Canvas &c, int cx, int cy, int r, Rgb colour)
{
    int x = r, y = 0, err = 1 - r;
    while (x >= y) {
        const int pts[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y},
                               {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto &p : pts)
            plot(c, cx + p[0], cy + p[1], colour);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
}

// Mixes a and b, t of 0..n taking a to b; integer, so reproducible.
static Rgb mix(Rgb a, Rgb b, int t, int n)
{
    Rgb out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<Rgb>(ca + (cb - ca) * t / n) << shift;
    }
    return out;
}

// Copies a picture onto the canvas, leaving out its key-white pixels.
static void stamp(Canvas &c, const Canvas &sprite, int x, int y)
{
    for (int j = 0; j < sprite.h; ++j)
        for (int i = 0; i < sprite.w; ++i) {
            const Rgb p = sprite.px[static_cast<size_t>(j) * sprite.w + i];
            if (p != kKeyWhite)
                plot(c, x + i, y + j, p);
        }
}

// ---------------------------------------------------------------------------
// Font: 5 x 7 glyphs on a 6 x 10 cell, two rows below the base line for
// descenders. Each glyph is its rows from the top, '#' for ink, separated by
// spaces; missing rows are blank. 0x18 and 0x19 are the arrow keys' arrows.
// ---------------------------------------------------------------------------

static const int kGlyphW = 5;
static const int kGlyphRows = 9;
static const int kCellW = 6;   // advance per character
static const int kCapH = 7;    // rows above the base line

struct Glyph {
    char ch;
    const char *rows;
};

static const Glyph kFont[] = {
    {' ', ""},
    {'A', ".###. #...# #...# ##### #...# #...# #...#"},
    {'B', "####. #...# #...# ####. #...# #...# ####."},
    {'C', ".###. #...# #.... #.... #.... #...# .###."},
    {'D', "###.. #..#. #...# #...# #...# #..#. ###.."},
    {'E', "##### #.... #.... ####. #.... #.... #####"},
    {'F', "##### #.... #.... ####. #.... #.... #...."},
    {'G', ".###. #...# #.... #.### #...# #...# .####"},
    {'H', "#...# #...# #...# ##### #...# #...# #...#"},
    {'I', ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'J', "..### ...#. ...#. ...#. ...#. #..#. .##.."},
    {'K', "#...# #..#. #.#.. ##... #.#.. #..#. #...#"},
    {'L', "#.... #.... #.... #.... #.... #.... #####"},
    {'M', "#...# ##.## #.#.# #.#.# #...# #...# #...#"},
    {'N', "#...# #...# ##..# #.#.# #..## #...# #...#"},
    {'O', ".###. #...# #...# #...# #...# #...# .###."},
    {'P', "####. #...# #...# ####. #.... #.... #...."},
    {'Q', ".###. #...# #...# #...# #.#.# #..#. .##.#"},
    {'R', "####. #...# #...# ####. #.#.. #..#. #...#"},
    {'S', ".#### #.... #.... .###. ....# ....# ####."},
    {'T', "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'U', "#...# #...# #...# #...# #...# #...# .###."},
    {'V', "#...# #...# #...# #...# #...# .#.#. ..#.."},
    {'W', "#...# #...# #...# #.#.# #.#.# ##.## #...#"},
    {'X', "#...# #...# .#.#. ..#.. .#.#. #...# #...#"},
    {'Y', "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.."},
    {'Z', "##### ....# ...#. ..#.. .#... #.... #####"},
    {'a', "..... ..... .###. ....# .#### #...# .####"},
    {'b', "#.... #.... ####. #...# #...# #...# ####."},
    {'c', "..... ..... .#### #.... #.... #.... .####"},
    {'d', "....# ....# .#### #...# #...# #...# .####"},
    {'e', "..... ..... .###. #...# ##### #.... .####"},
    {'f', "..##. .#... ####. .#... .#... .#... .#..."},
    {'g', "..... ..... .#### #...# #...# #...# .#### ....# .###."},
    {'h', "#.... #.... ####. #...# #...# #...# #...#"},
    {'i', "..#.. ..... .##.. ..#.. ..#.. ..#.. .###."},
    {'j', "...#. ..... ..##. ...#. ...#. ...#. ...#. #..#. .##.."},
    {'k', "#.... #.... #..#. #.#.. ##... #.#.. #..#."},
    {'l', ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'m', "..... ..... ##.#. #.#.# #.#.# #.#.# #...#"},
    {'n', "..... ..... ####. #...# #...# #...# #...#"},
    {'o', "..... ..... .###. #...# #...# #...# .###."},
    {'p', "..... ..... ####. #...# #...# #...# ####. #.... #...."},
    {'q', "..... ..... .#### #...# #...# #...# .#### ....# ....#"},
    {'r', "..... ..... #.##. ##..# #.... #.... #...."},
    {'s', "..... ..... .#### #.... .###. ....# ####."},
    {'t', ".#... .#... ####. .#... .#... .#..# ..##."},
    {'u', "..... ..... #...# #...# #...# #..## .##.#"},
    {'v', "..... ..... #...# #...# #...# .#.#. ..#.."},
    {'w', "..... ..... #...# #...# #.#.# #.#.# .#.#."},
    {'x', "..... ..... #...# .#.#. ..#.. .#.#. #...#"},
    {'y', "..... ..... #...# #...# #...# #...# .#### ....# .###."},
    {'z', "..... ..... ##### ...#. ..#.. .#... #####"},
    {'0', ".###. #...# #..## #.#.# ##..# #...# .###."},
    {'1', "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'2', ".###. #...# ....# ...#. ..#.. .#... #####"},
    {'3', "####. ....# ....# .###. ....# ....# ####."},
    {'4', "...#. ..##. .#.#. #..#. ##### ...#. ...#."},
    {'5', "##### #.... ####. ....# ....# #...# .###."},
    {'6', ".###. #.... #.... ####. #...# #...# .###."},
    {'7', "##### ....# ...#. ..#.. .#... .#... .#..."},
    {'8', ".###. #...# #...# .###. #...# #...# .###."},
    {'9', ".###. #...# #...# .#### ....# ....# .###."},
    {'/', "....# ....# ...#. ..#.. .#... #.... #...."},
    {'-', "..... ..... ..... .###. ..... ..... ....."},
    {'.', "..... ..... ..... ..... ..... ..... ..#.."},
    {',', "..... ..... ..... ..... ..... ..#.. ..#.. .#..."},
    {':', "..... ..... ..#.. ..... ..... ..#.. ....."},
    {'!', "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.."},
    {'\x18', "..#.. .###. #.#.# ..#.. ..#.. ..#.. ..#.."},
    {'\x19', "..#.. ..#.. ..#.. ..#.. #.#.# .###. ..#.."},
};

// The glyph's rows, or a stop for a character the font lacks.
static const char *glyph_rows(char ch)
{
    for (const Glyph &g : kFont)
        if (g.ch == ch)
            return g.rows;
    std::fprintf(stderr, "make_art: no glyph for character 0x%02x\n",
                 static_cast<unsigned char>(ch));
    std::exit(EXIT_FAILURE);
}

// Whether the glyph has ink at (col, row).
static bool glyph_ink(const char *rows, int col, int row)
{
    const size_t len = std::strlen(rows);
    const size_t at = static_cast<size_t>(row) * (kGlyphW + 1) + col;
    return at < len && rows[at] == '#';
}

static int text_width(const std::string &s, int scale)
{
    return s.empty() ? 0 : (static_cast<int>(s.size()) * kCellW - 1) * scale;
}

// Draws s with its top-left at (x, y), each font pixel a scale x scale block,
// coloured from top to bottom along the rows of the cap height.
static void draw_text(Canvas &c, int x, int y, const std::string &s, int scale, Rgb top,
                      Rgb bottom)
{
    for (size_t k = 0; k < s.size(); ++k) {
        const char *rows = glyph_rows(s[k]);
        const int gx = x + static_cast<int>(k) * kCellW * scale;
        for (int row = 0; row < kGlyphRows; ++row)
            for (int col = 0; col < kGlyphW; ++col)
                if (glyph_ink(rows, col, row)) {
                    const int t = row < kCapH ? row : kCapH - 1;
                    fill_rect(c, gx + col * scale, y + row * scale, scale, scale,
                              mix(top, bottom, t, kCapH - 1));
                }
    }
}

static void draw_text(Canvas &c, int x, int y, const std::string &s, int scale, Rgb colour)
{
    draw_text(c, x, y, s, scale, colour, colour);
}

// ---------------------------------------------------------------------------
// Sprites: ball and paddles
// ---------------------------------------------------------------------------

// A round 5 x 5 ball lit from the top left.
static Canvas paint_ball()
{
    static const char *const kRows[kBallSide] = {
        ".ooo.",
        "oLoos",
        "oooos",
        "osssS",
        ".sSS.",
    };
    Canvas c = make_canvas(kBallSide, kBallSide, kKeyWhite);
    for (int y = 0; y < kBallSide; ++y)
        for (int x = 0; x < kBallSide; ++x) {
            switch (kRows[y][x]) {
            case 'o': plot(c, x, y, kBallBody); break;
            case 'L': plot(c, x, y, kBallLight); break;
            case 's': plot(c, x, y, kBallShade); break;
            case 'S': plot(c, x, y, kBallRim); break;
            default: break;
            }
        }
    return c;
}

// A 10 x 60 rounded bar shaded like a cylinder lit from the left, with three
// grip grooves across its middle.
static Canvas paint_paddle(const PaddleColours &pc)
{
    // Colour of each column, left to right: rim, lit side, body, shaded side.
    const Rgb columns[kPaddleW] = {pc.shade, pc.body, pc.light, pc.light, pc.body,
                                   pc.body,  pc.body, pc.shade, pc.shade, pc.rim};
    Canvas c = make_canvas(kPaddleW, kPaddleH, kKeyWhite);
    for (int y = 0; y < kPaddleH; ++y) {
        // Two rows at each end are inset to round the corners.
        const int inset = (y == 0 || y == kPaddleH - 1) ? 2 : (y == 1 || y == kPaddleH - 2) ? 1 : 0;
        for (int x = inset; x < kPaddleW - inset; ++x) {
            Rgb p = columns[x];
            if (y == kPaddleH - 1 || (y == kPaddleH - 2 && inset > 0 && x == inset))
                p = pc.rim;
            plot(c, x, y, p);
        }
    }
    for (int groove = -1; groove <= 1; ++groove)
        fill_rect(c, 2, kPaddleH / 2 + groove * 4, kPaddleW - 4, 1, pc.shade);
    return c;
}

// ---------------------------------------------------------------------------
// Court and menu
// ---------------------------------------------------------------------------

// The court shared by the background and the menu: dark field, thin border,
// goal lines in front of the paddles, centre circle and a dashed centre line.
static Canvas paint_court()
{
    Canvas c = make_canvas(kScreenW, kScreenH, kField);
    frame_rect(c, 0, 0, kScreenW, kScreenH, kFieldLine);
    fill_rect(c, kPaddleW, 0, 1, kScreenH, kFieldLine);
    fill_rect(c, kRightPaddleX - 1, 0, 1, kScreenH, kFieldLine);
    circle(c, kScreenW / 2 - 1, kScreenH / 2 - 1, 28, kFieldLine);
    static const int kDash = 6, kGap = 6;
    for (int y = 3; y < kScreenH; y += kDash + kGap)
        fill_rect(c, kScreenW / 2 - 1, y, 2, kDash, kCentreDash);
    return c;
}

// A key cap around a key's name, with its top-left at (x, y); returns its width.
static int draw_key(Canvas &c, int x, int y, const std::string &name, int scale)
{
    const int padX = 2 * scale + 1, padY = 2 * scale;
    const int w = text_width(name, scale) + 2 * padX;
    const int h = kCapH * scale + 2 * padY;
    fill_rect(c, x + 1, y, w - 2, h, kKeyFace);
    fill_rect(c, x, y + 1, w, h - 2, kKeyFace);
    fill_rect(c, x + 1, y + h - scale, w - 2, scale, kKeyEdge);  // the key's lower lip
    draw_text(c, x + padX, y + padY - scale / 2, name, scale, kKeyLetter);
    return w;
}

static int key_height(int scale) { return kCapH * scale + 4 * scale; }

// One row of the menu: key caps, then what they do.
struct MenuRow {
    std::vector<std::string> keys;
    std::string label;
    Rgb colour;
};

static int keys_width(const MenuRow &row, int scale)
{
    int w = 0;
    for (const std::string &k : row.keys)
        w += text_width(k, scale) + 2 * (2 * scale + 1) + 2 * scale;
    return w - 2 * scale;
}

// Draws rows of keys and labels as one block centred across the screen,
// starting at y; returns the y below the block.
static int draw_rows(Canvas &c, int y, const std::vector<MenuRow> &rows, int scale, int pitch)
{
    int keysW = 0, labelW = 0;
    for (const MenuRow &r : rows) {
        keysW = std::max(keysW, keys_width(r, scale));
        labelW = std::max(labelW, text_width(r.label, scale));
    }
    const int gap = 5 * scale;
    const int left = (kScreenW - (keysW + gap + labelW)) / 2;
    for (const MenuRow &r : rows) {
        int x = left + keysW - keys_width(r, scale);  // key caps right-aligned
        for (const std::string &k : r.keys)
            x += draw_key(c, x, y, k, scale) + 2 * scale;
        const int textY = y + (key_height(scale) - kCapH * scale) / 2;
        draw_text(c, left + keysW + gap, textY, r.label, scale, r.colour);
        y += pitch;
    }
    return y;
}

// A centred heading between two short rules.
static void draw_heading(Canvas &c, int y, const std::string &s)
{
    const int w = text_width(s, 1);
    const int x = (kScreenW - w) / 2;
    draw_text(c, x, y, s, 1, kTextDim);
    static const int kRule = 60;
    fill_rect(c, x - 8 - kRule, y + 3, kRule, 1, kTextDim);
    fill_rect(c, x + w + 8, y + 3, kRule, 1, kTextDim);
}

static Canvas paint_menu(const Canvas &left, const Canvas &right)
{
    Canvas c = paint_court();
    // The court's centre line would run through the text: the menu keeps the
    // border and goal lines only.
    fill_rect(c, kPaddleW + 1, 1, kRightPaddleX - kPaddleW - 2, kScreenH - 2, kField);
    stamp(c, left, 0, kPaddleStartY);
    stamp(c, right, kRightPaddleX, kPaddleStartY);

    static const int kTitleScale = 4;
    const std::string title = "Rebondo";
    const int tx = (kScreenW - text_width(title, kTitleScale)) / 2, ty = 18;
    draw_text(c, tx + 2, ty + 2, title, kTitleScale, kTitleShadow);
    draw_text(c, tx, ty, title, kTitleScale, kTitleTop, kTitleBottom);

    draw_heading(c, 60, "choose");
    const int y = draw_rows(c, 74,
                            {{{"B"}, "Two players", kText},
                             {{"Q"}, "Wall practice", kText},
                             {{"Y"}, "Quit", kText}},
                            2, 26);
    draw_heading(c, y + 4, "in play");
    draw_rows(c, y + 18,
              {{{"Q", "A"}, "left paddle up / down", kLeftPaddle.body},
               {{"\x18", "\x19"}, "right paddle up / down", kRightPaddle.body},
               {{"Space"}, "quit", kText}},
              1, 19);
    return c;
}

// The icon: a tiny court with both paddles and the ball, in strokes thick
// enough to read at 16 x 16. side is 32 for the window icon (data/ico.bmp) or a
// multiple of it for the desktop's larger icons, which are painted at their own
// resolution: every length is in units of side / 32, and what a larger icon
// has room for (rounded paddle ends, a shaded edge, a round lit ball) takes
// nothing away from the 32 x 32 one.
static Canvas paint_icon(int side)
{
    const int u = side / kIconSide;  // pixels per unit of the 32 x 32 design
    Canvas c = make_canvas(side, side, kField);
    for (int k = 0; k < (u + 1) / 2; ++k)  // border: 1 pixel at 32, 2 at 64 and 128
        frame_rect(c, k, k, side - 2 * k, side - 2 * k, kFieldLine);
    for (int y = 3 * u; y < side - 2 * u; y += 4 * u)
        fill_rect(c, 15 * u, y, 2 * u, 2 * u, kCentreDash);

    // Paddles: 4 x 14 units, a lit stripe on the left and, from 64 on, a
    // shaded one on the right and corners cut to round the ends.
    struct Bar {
        int x, y;
        const PaddleColours &pc;
    };
    for (const Bar &b : {Bar{3 * u, 5 * u, kLeftPaddle}, Bar{25 * u, 13 * u, kRightPaddle}}) {
        const int w = 4 * u, h = 14 * u, cut = u / 2;
        for (int j = 0; j < h; ++j) {
            const int end = std::min(j, h - 1 - j);  // rows from the nearer end
            const int inset = std::max(0, cut - end);
            for (int i = inset; i < w - inset; ++i) {
                Rgb p = b.pc.body;
                if (i < std::max(1, u / 2))
                    p = b.pc.light;
                else if (i >= w - u / 2)
                    p = b.pc.shade;
                plot(c, b.x + i, b.y + j, p);
            }
        }
    }

    // The ball, 8 units across with its top-left at (10, 14) units. At 32 it
    // is drawn pixel by pixel; larger, it is a disc lit from the top left: a
    // light spot, the body, and a shaded crescent away from the light.
    static const char *const kBall[8] = {"..oooo..", ".oLLooo.", "oLLooooo", "oLoooooo",
                                         "ooooooos", "ooooooss", ".ooooss.", "..ssss.."};
    const int d = 8 * u, bx = 10 * u, by = 14 * u;
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x) {
            char k = '.';
            if (u == 1) {
                k = kBall[y][x];
            } else {
                // Offsets from the centre, in half pixels.
                const int cx = 2 * x + 1 - d, cy = 2 * y + 1 - d;
                const int lx = cx + d / 2, ly = cy + d / 2;     // from the light spot
                const int sx = cx + d / 4, sy = cy + d / 4;     // from the lit half's centre
                if (cx * cx + cy * cy <= d * d)
                    k = lx * lx + ly * ly <= d * d / 9 ? 'L' : sx * sx + sy * sy > d * d ? 's' : 'o';
            }
            if (k != '.')
                plot(c, bx + x, by + y, k == 'L' ? kBallLight : k == 's' ? kBallShade : kBallBody);
        }
    return c;
}

// ---------------------------------------------------------------------------
// BMP writing
// ---------------------------------------------------------------------------

using Bytes = std::vector<unsigned char>;

static void put16(Bytes &b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

static void put32(Bytes &b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

static const std::uint32_t kMaskR = 0xF800, kMaskG = 0x07E0, kMaskB = 0x001F;
static const unsigned kBiRgb = 0, kBiBitfields = 3;
static const std::uint32_t kPixelsPerMetre = 2835;  // 72 dpi

// RGB565 keeps the top 5, 6 and 5 bits: white stays 0xFFFF.
static unsigned to565(Rgb p)
{
    return ((p >> 8) & kMaskR) | ((p >> 5) & kMaskG) | ((p >> 3) & kMaskB);
}

// File header, 40-byte info header and, for BI_BITFIELDS, the three masks
// right after it; rows bottom-up, each padded to 4 bytes.
static Bytes encode_bmp(const Canvas &c, unsigned bpp)
{
    const bool bitfields = bpp == 16;
    const std::uint32_t pitch = (static_cast<std::uint32_t>(c.w) * bpp + 31) / 32 * 4;
    const std::uint32_t offset = 14 + 40 + (bitfields ? 12 : 0);
    const std::uint32_t imageSize = pitch * static_cast<std::uint32_t>(c.h);
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + imageSize);
    put32(b, 0);  // reserved
    put32(b, offset);
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(c.w));
    put32(b, static_cast<std::uint32_t>(c.h));  // positive: bottom-up rows
    put16(b, 1);  // planes
    put16(b, bpp);
    put32(b, bitfields ? kBiBitfields : kBiRgb);
    put32(b, imageSize);
    put32(b, kPixelsPerMetre);
    put32(b, kPixelsPerMetre);
    put32(b, 0);  // colours used: no palette
    put32(b, 0);  // important colours
    if (bitfields) {
        put32(b, kMaskR);
        put32(b, kMaskG);
        put32(b, kMaskB);
    }
    for (int y = c.h - 1; y >= 0; --y) {
        const size_t rowStart = b.size();
        for (int x = 0; x < c.w; ++x) {
            const Rgb p = c.px[static_cast<size_t>(y) * c.w + x];
            if (bitfields) {
                put16(b, to565(p));
            } else {  // blue, green, red
                b.push_back(p & 0xFF);
                b.push_back((p >> 8) & 0xFF);
                b.push_back((p >> 16) & 0xFF);
            }
        }
        b.resize(rowStart + pitch, 0);
    }
    return b;
}

// A Windows icon file holding one opaque 32-bit image per canvas: the
// directory, then each image as a DIB of twice its height (colour rows, then
// the transparency mask, all clear), rows bottom-up.
static Bytes encode_ico(const std::vector<Canvas> &sizes)
{
    const std::uint32_t kDirSize = 6, kEntrySize = 16, kInfoSize = 40;
    Bytes b;
    put16(b, 0);  // reserved
    put16(b, 1);  // an icon
    put16(b, static_cast<unsigned>(sizes.size()));
    std::uint32_t offset = kDirSize + kEntrySize * static_cast<std::uint32_t>(sizes.size());
    for (const Canvas &c : sizes) {
        const std::uint32_t maskPitch = (static_cast<std::uint32_t>(c.w) + 31) / 32 * 4;
        const std::uint32_t length = kInfoSize + (4 * c.w + maskPitch) * static_cast<std::uint32_t>(c.h);
        b.push_back(static_cast<unsigned char>(c.w & 0xFF));  // 256 would be 0
        b.push_back(static_cast<unsigned char>(c.h & 0xFF));
        b.push_back(0);  // no palette
        b.push_back(0);
        put16(b, 1);   // planes
        put16(b, 32);  // bits per pixel
        put32(b, length);
        put32(b, offset);
        offset += length;
    }
    for (const Canvas &c : sizes) {
        const std::uint32_t maskPitch = (static_cast<std::uint32_t>(c.w) + 31) / 32 * 4;
        put32(b, kInfoSize);
        put32(b, static_cast<std::uint32_t>(c.w));
        put32(b, static_cast<std::uint32_t>(2 * c.h));
        put16(b, 1);
        put16(b, 32);
        put32(b, kBiRgb);
        put32(b, 0);  // image size: may be 0 for BI_RGB
        put32(b, 0);
        put32(b, 0);
        put32(b, 0);
        put32(b, 0);
        for (int y = c.h - 1; y >= 0; --y)
            for (int x = 0; x < c.w; ++x)
                put32(b, 0xFF000000u | c.px[static_cast<size_t>(y) * c.w + x]);  // BGRA in memory
        b.resize(b.size() + maskPitch * static_cast<std::uint32_t>(c.h), 0);
    }
    return b;
}

// ---------------------------------------------------------------------------
// PNG writing
// ---------------------------------------------------------------------------

// 8-bit RGB, compressed with deflate's fixed codes and a greedy search for
// repeats one pixel back or one row up: the icons are flat colours, so a
// 512 x 512 one takes a few kilobytes, with no library and the same bytes on
// every machine. The file around them: tools/native/png.h.

// Deflate's bits, least significant first; its codes, most significant first.
struct BitWriter {
    Bytes out;
    std::uint32_t acc = 0;
    int count = 0;
    void bits(std::uint32_t v, int n)
    {
        acc |= v << count;
        count += n;
        for (; count >= 8; count -= 8, acc >>= 8)
            out.push_back(acc & 0xFF);
    }
    void code(std::uint32_t c, int n)
    {
        std::uint32_t reversed = 0;
        for (int i = 0; i < n; ++i)
            reversed |= ((c >> i) & 1u) << (n - 1 - i);
        bits(reversed, n);
    }
    void flush()
    {
        if (count > 0)
            out.push_back(acc & 0xFF);
        acc = 0;
        count = 0;
    }
};

// A literal byte, the end of the block (256) or a length code (257..285),
// in deflate's fixed code.
static void fixed_symbol(BitWriter &w, unsigned s)
{
    if (s < 144)
        w.code(0x30 + s, 8);
    else if (s < 256)
        w.code(0x190 + s - 144, 9);
    else if (s < 280)
        w.code(s - 256, 7);
    else
        w.code(0xC0 + s - 280, 8);
}

static const int kMinMatch = 3, kMaxMatch = 258;
static const unsigned kLengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
static const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
static const unsigned kDistanceBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                           193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097,
                                           6145, 8193, 12289, 16385, 24577};
static const int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A zlib stream of one fixed-code block; matches are looked for only at the
// given distances.
static Bytes zlib_fixed(const Bytes &raw, std::initializer_list<size_t> distances)
{
    BitWriter w;
    w.bits(1, 1);  // the last block
    w.bits(1, 2);  // fixed codes
    for (size_t i = 0; i < raw.size();) {
        size_t best = 0, at = 0;
        for (size_t d : distances) {
            size_t n = 0;
            while (d <= i && n < kMaxMatch && i + n < raw.size() && raw[i + n] == raw[i + n - d])
                ++n;
            if (n > best) {
                best = n;
                at = d;
            }
        }
        if (best < static_cast<size_t>(kMinMatch)) {
            fixed_symbol(w, raw[i++]);
            continue;
        }
        int l = 28, d = 29;
        while (kLengthBase[l] > best)
            --l;
        while (kDistanceBase[d] > at)
            --d;
        fixed_symbol(w, 257 + l);
        w.bits(static_cast<std::uint32_t>(best - kLengthBase[l]), kLengthExtra[l]);
        w.code(d, 5);
        w.bits(static_cast<std::uint32_t>(at - kDistanceBase[d]), kDistanceExtra[d]);
        i += best;
    }
    fixed_symbol(w, 256);
    w.flush();
    return png_zlib(w.out, raw);
}

static Bytes encode_png(const Canvas &c)
{
    const size_t pixel = 3, row = 1 + pixel * c.w;
    Bytes raw;
    raw.reserve(row * c.h);
    for (int y = 0; y < c.h; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < c.w; ++x) {
            const Rgb p = c.px[static_cast<size_t>(y) * c.w + x];
            raw.insert(raw.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                   static_cast<unsigned char>(p)});
        }
    }
    return png_file(static_cast<std::uint32_t>(c.w), static_cast<std::uint32_t>(c.h), kPngRgb,
                    zlib_fixed(raw, {pixel, row}));
}

// The maskable icon: the court smaller, on the field's colour to the edges,
// so a round or rounded mask cuts only the field.
static Canvas paint_maskable_icon()
{
    Canvas c = make_canvas(kMaskableSide, kMaskableSide, kField);
    const Canvas court = paint_icon(kMaskableCourt);
    const int at = (kMaskableSide - kMaskableCourt) / 2;
    for (int j = 0; j < court.h; ++j)
        for (int i = 0; i < court.w; ++i)
            plot(c, at + i, at + j, court.px[static_cast<size_t>(j) * court.w + i]);
    return c;
}

static void write_file(const std::string &path, const Bytes &bytes)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    const bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f != nullptr && std::fclose(f) != 0)
        std::perror(path.c_str());
    if (!ok) {
        std::fprintf(stderr, "make_art: cannot write %s\n", path.c_str());
        std::exit(EXIT_FAILURE);
    }
}

// ---------------------------------------------------------------------------
// Entry
// ---------------------------------------------------------------------------

int main(int argc, char *argv[])
{
    const bool all24 = argc == 3 && std::strcmp(argv[2], "--24bit") == 0;
    const bool icons = argc == 3 && std::strcmp(argv[2], "--icons") == 0;
    const bool web = argc == 3 && std::strcmp(argv[2], "--web") == 0;
    if (argc != 2 && !all24 && !icons && !web) {
        std::fprintf(stderr, "usage: make_art OUTDIR [--24bit | --icons | --web]\n");
        return EXIT_FAILURE;
    }
    const std::string dir = std::string(argv[1]) + "/";
    if (web) {
        write_file(dir + "favicon.png", encode_png(paint_icon(kIconSide)));
        for (int side : kWebIconSides)
            write_file(dir + "icon-" + std::to_string(side) + ".png", encode_png(paint_icon(side)));
        write_file(dir + "icon-maskable.png", encode_png(paint_maskable_icon()));
        return EXIT_SUCCESS;
    }
    if (icons) {
        std::vector<Canvas> windows = {paint_icon(kIconSide)};
        for (int side : kDesktopIconSides) {
            windows.push_back(paint_icon(side));
            write_file(dir + "icon-" + std::to_string(side) + ".bmp", encode_bmp(windows.back(), 24));
        }
        write_file(dir + "rebondo.ico", encode_ico(windows));
        return EXIT_SUCCESS;
    }
    const unsigned screenBpp = all24 ? 24 : 16;  // for the images the game blits

    const Canvas ball = paint_ball();
    const Canvas left = paint_paddle(kLeftPaddle);
    const Canvas right = paint_paddle(kRightPaddle);
    write_file(dir + "ball.bmp", encode_bmp(ball, screenBpp));
    write_file(dir + "bar_l.bmp", encode_bmp(left, screenBpp));
    write_file(dir + "bar_r.bmp", encode_bmp(right, screenBpp));
    write_file(dir + "background.bmp", encode_bmp(paint_court(), screenBpp));
    write_file(dir + "menu.bmp", encode_bmp(paint_menu(left, right), screenBpp));
    write_file(dir + "ico.bmp", encode_bmp(paint_icon(kIconSide), 24));
    return EXIT_SUCCESS;
}
