// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The desktop side of the browser tests: the real game, natively, with the
// dummy video driver, keys pressed at given flips, and its screen saved
// after a given flip. The page gets the same keys at the same flips
// (test_web.mjs), and the two screens must match pixel for pixel.
//
//   web_replay KEYS STOP OUT.bmp
//     KEYS is "FLIP:KEY[,KEY...] ...", e.g. "1:b 40:a,a 90:up": after flip
//     FLIP every KEY (a letter, up, down, space...) is pressed and released, read by
//     the game's next poll. After flip STOP the screen goes to OUT.bmp
//     (SDL_SaveBMP, 24-bit) and the process ends with status 0.
//     Pauses do not sleep: the frames are the same, sooner.
//   web_replay --floor FRAMES
//     The desktop's floor: a loop of the 3 ms frame pause and a flip on the
//     game's window; prints the median, the mean and the mean of the middle
//     half (interquartile mean) of the periods, in ms.
//   web_replay --keys
//     The game's keys (src/rebondo.h) as JSON, by the names the page's
//     controls use: {"match":98,...}, for the touch tests' expected keys.
//
// Linked with --wrap=SDL_Flip and --wrap=SDL_Delay; run from the folder
// that holds data/, with SDL_VIDEODRIVER=dummy.
#include "floor_loop.h"
#include "median.h"
#include "push_key.h"
#include "rebondo.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
int __real_SDL_Flip(SDL_Surface *s);
void __real_SDL_Delay(Uint32 ms);
}

namespace {

std::map<int, std::vector<SDLKey>> keys_at;  // flip number -> keys
int stop_at = 0;
const char *out_path = nullptr;
bool replaying = false;
int flips = 0;

[[noreturn]] void fail(const std::string &why)
{
    std::fprintf(stderr, "web_replay: %s\n", why.c_str());
    std::exit(2);
}

// SDL 1.2's names of the keys the scripts use: a letter, or one of these.
SDLKey key_named(const std::string &name)
{
    static const std::map<std::string, SDLKey> named = {
        {"up", SDLK_UP}, {"down", SDLK_DOWN}, {"left", SDLK_LEFT}, {"right", SDLK_RIGHT},
        {"space", SDLK_SPACE}, {"escape", SDLK_ESCAPE}, {"return", SDLK_RETURN}};
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<SDLKey>(SDLK_a + (name[0] - 'a'));
    const auto it = named.find(name);
    if (it == named.end())
        fail("no key named \"" + name + "\"");
    return it->second;
}

void parse_keys(const std::string &text)
{
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const size_t colon = word.find(':');
        if (colon == std::string::npos)
            fail("expected FLIP:KEY[,KEY...], got \"" + word + "\"");
        const int flip = std::atoi(word.substr(0, colon).c_str());
        std::istringstream names(word.substr(colon + 1));
        std::string name;
        while (std::getline(names, name, ','))
            keys_at[flip].push_back(key_named(name));
    }
}

void press(SDLKey key)
{
    for (const Uint8 type : {SDL_KEYDOWN, SDL_KEYUP})
        if (push_key_event(key, KMOD_NONE, type) != 0)
            fail(SDL_GetError());
}

double now_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int floor_loop(long frames)
{
    SDL_Surface *window = open_floor_window();
    if (window == nullptr)
        fail(SDL_GetError());
    std::vector<double> periods;
    double last = now_ms();
    run_floor(window, frames, [&] {
        const double t = now_ms();
        periods.push_back(t - last);
        last = t;
    });
    double sum = 0;
    for (const double p : periods)
        sum += p;
    std::printf("median %.4f mean %.4f iqm %.4f\n", median_of(periods), sum / periods.size(),
                interquartile_mean_of(periods));
    SDL_Quit();
    return 0;
}

}  // namespace

extern "C" int __wrap_SDL_Flip(SDL_Surface *s)
{
    const int result = __real_SDL_Flip(s);
    if (!replaying)
        return result;
    ++flips;
    const auto it = keys_at.find(flips);
    if (it != keys_at.end())
        for (const SDLKey k : it->second)
            press(k);
    if (flips == stop_at) {
        if (SDL_SaveBMP(s, out_path) != 0)
            fail(std::string(out_path) + ": " + SDL_GetError());
        std::fflush(nullptr);
        _exit(0);
    }
    return result;
}

extern "C" void __wrap_SDL_Delay(Uint32 ms)
{
    if (!replaying)
        __real_SDL_Delay(ms);
}

static int print_keys()
{
    std::printf("{\"match\":%d,\"practice\":%d,\"quit\":%d,\"leftUp\":%d,\"leftDown\":%d,"
                "\"rightUp\":%d,\"rightDown\":%d,\"endGame\":%d}\n",
                kKeyMatch, kKeyPractice, kKeyQuit, kKeyLeftUp, kKeyLeftDown, kKeyRightUp, kKeyRightDown,
                kKeyEndGame);
    return 0;
}

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--floor") == 0)
        return floor_loop(std::atol(argv[2]));
    if (argc == 2 && std::strcmp(argv[1], "--keys") == 0)
        return print_keys();
    if (argc != 4)
        fail("usage: web_replay KEYS STOP OUT.bmp | web_replay --floor FRAMES | web_replay --keys");
    parse_keys(argv[1]);
    stop_at = std::atoi(argv[2]);
    out_path = argv[3];
    if (stop_at < 1)
        fail("STOP must be a flip number, from 1");
    replaying = true;
    std::atexit(SDL_Quit);
    SDL_main(argc, argv);
    fail("the game ended before flip " + std::to_string(stop_at));
}
