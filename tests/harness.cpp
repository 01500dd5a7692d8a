// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT

#include "harness.h"
#include "push_key.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

// ---------------------------------------------------------------------------
// The trace, in memory shared with forked children
// ---------------------------------------------------------------------------

static const int kTraceCap = 1 << 16;  // calls; a test records a few thousand
// __wrap_SDL_Delay ends the process with status 97 once the frame count passes this, so a loop
// whose scripted Space never comes ends instead of hanging. Status 97 is not 0, so
// EXPECT_GAME_EXIT fails.
static const int kRunawayFrames = 20000;  // a child still running by then is stuck

// Of fixed size so that one mapping holds it whole. count is the next free slot in calls; overflow
// is set instead of writing past kTraceCap, and trace() reports it.
struct SharedTrace {
    int count;
    bool overflow;
    Call calls[kTraceCap];
};

#ifdef _WIN32
// Windows has no fork: a death test's child is the test program started
// again, told by gtest which test to run. It finds the parent's trace by the
// name of the mapping, which the parent leaves in the environment it passes on.
static const char kTraceEnv[] = "REBONDO_TEST_TRACE";

// Aborts when the mapping cannot be created, opened or mapped, since no call could be recorded
// without it.
static SharedTrace *map_trace()
{
    const char *inherited = std::getenv(kTraceEnv);
    HANDLE h;
    if (inherited != nullptr) {
        h = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, inherited);
    } else {
        // The parent's process id in the name keeps two test programs running at once from sharing
        // one trace.
        const std::string name = "rebondo-test-trace-" + std::to_string(GetCurrentProcessId());
        h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                               sizeof(SharedTrace), name.c_str());
        set_env(kTraceEnv, name.c_str());
    }
    void *p = h ? MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedTrace)) : nullptr;
    if (p == nullptr)
        std::abort();
    return static_cast<SharedTrace *>(p);  // the handle stays open to the end
}
#else
static SharedTrace *map_trace()
{
    // An anonymous shared mapping made before a fork is shared by the child, so what a child
    // records is read by the parent after the child ends.
    void *p = mmap(nullptr, sizeof(SharedTrace), PROT_READ | PROT_WRITE,
                   MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        std::abort();
    return static_cast<SharedTrace *>(p);
}
#endif

static SharedTrace *shared_trace()
{
    // Mapped on first use only. SetUp reaches it through trace_clear before any death test forks,
    // so every child inherits the same pages.
    static SharedTrace *t = map_trace();
    return t;
}

static Script script;         // copied into each child at fork
// Reset by trace_clear and raised before each lookup, so the script's maps are keyed from 1.
static int frames, serves, flips;  // counted per process
static bool exit_expected;    // set in the child of an expected-exit run

// Calls past kTraceCap are dropped rather than wrapped, and only the overflow flag remembers them.
static void record(const Call &c)
{
    SharedTrace *t = shared_trace();
    if (t->count < kTraceCap)
        t->calls[t->count++] = c;
    else
        t->overflow = true;
}

void trace_clear()
{
    shared_trace()->count = 0;
    shared_trace()->overflow = false;
    // The counters reset with the trace, so a script set after a clear counts frames, serves and
    // flips from the first one again.
    frames = serves = flips = 0;
}

std::vector<Call> trace()
{
    const SharedTrace *t = shared_trace();
    // The check fails the test but the truncated calls are still returned.
    EXPECT_FALSE(t->overflow) << "trace overflow";
    return std::vector<Call>(t->calls, t->calls + t->count);
}

void script_set(const Script &s)
{
    script = s;
}

static void push_keys(const std::map<int, std::vector<SDLKey>> &when, int n)
{
    // No entry for n pushes nothing.
    auto it = when.find(n);
    if (it != when.end())
        for (SDLKey k : it->second)
            push_key(k);
}

static void push_events(const std::map<int, std::vector<SDL_Event>> &when, int n)
{
    auto it = when.find(n);
    if (it == when.end())
        return;
    // Each event is taken by value because SDL_PushEvent takes a non-const pointer. A failed push
    // is reported, and the rest are still pushed.
    for (SDL_Event e : it->second) {
        EXPECT_EQ(SDL_PushEvent(&e), 0) << SDL_GetError();
    }
}

// ---------------------------------------------------------------------------
// The link seams
// ---------------------------------------------------------------------------

extern "C" {
int __real_SDL_Flip(SDL_Surface *s);
SDL_Surface *__real_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags);
}

// SDL itself by default; the full-screen test swaps in the desktop glue during static
// initialisation.
SDL_Surface *(*video_mode_below)(int, int, int, Uint32) = __real_SDL_SetVideoMode;
int (*flip_below)(SDL_Surface *) = __real_SDL_Flip;

extern "C" {
int __real_SDL_UpperBlit(SDL_Surface *src, SDL_Rect *srect, SDL_Surface *dst, SDL_Rect *drect);

void __wrap_SDL_Delay(Uint32 ms)
{
    // Records the game's state at the pause and never calls the real SDL_Delay, so nothing sleeps.
    // Serve keys are pushed before the frame check, and only the frame pause counts frames. With
    // stop_after 340, Space goes in at the 340th frame pause and the next frame's input reads it.
    Call c{};
    c.kind = Call::kDelay;
    c.ms = ms;
    c.ball_at = move;
    c.left = L;
    c.right = R;
    c.bar_r_rect = BAR_R;
    record(c);
    if (ms == kServePauseMs)
        push_keys(script.at_serve, ++serves);
    if (ms != kFramePauseMs)
        return;
    ++frames;
    push_keys(script.at_frame, frames);
    push_events(script.events_at_frame, frames);
    if (frames == script.stop_after)
        push_key(kKeyEndGame);
    if (frames > kRunawayFrames)
        _exit(97);
}

int __wrap_SDL_Flip(SDL_Surface *s)
{
    // Recorded and scripted keys pushed before the flip passes on; a flip_below that pushes its
    // own keys adds them after these.
    Call c{};
    c.kind = Call::kFlip;
    record(c);
    push_keys(script.at_flip, ++flips);
    push_events(script.events_at_flip, flips);
    return flip_below(s);
}

int __wrap_SDL_UpperBlit(SDL_Surface *src, SDL_Rect *srect, SDL_Surface *dst, SDL_Rect *drect)
{
    Call c{};
    c.kind = Call::kBlit;
    // The image is known by comparing src with the game's surfaces. A surface that matches none of
    // them is '?'.
    c.image = src == background ? 'G' : src == ball ? 'O' : src == bar_l ? 'L'
            : src == bar_r ? 'R' : src == menu ? 'M' : '?';
    c.whole = drect == nullptr;
    if (drect) {
        // Kept before the real blit, because SDL writes the clipped rectangle back into drect;
        // clipped is read after it.
        c.x = drect->x;
        c.y = drect->y;
    }
    const int result = __real_SDL_UpperBlit(src, srect, dst, drect);
    if (drect)
        c.clipped = *drect;
    record(c);
    return result;
}
}

// ---------------------------------------------------------------------------
// The exit seam
// ---------------------------------------------------------------------------

void expect_exit_here()
{
    // The flag lives in the calling process only. EXPECT_GAME_EXIT calls this inside the child, so
    // the parent keeps refusing exits.
    exit_expected = true;
}

extern "C" {
[[noreturn]] void __real_exit(int status);

// Every exit of the game (and of the tests' own code) comes here. Outside a
// test, gtest itself may end the process; inside one, only a run that
// expects it may.
[[noreturn]] void __wrap_exit(int status)
{
    // No test info means gtest is outside a test, starting up or ending.
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (exit_expected || test == nullptr)
        __real_exit(status);
    std::fprintf(stderr,
                 "rebondo test harness: exit(%d) in %s.%s, which does not expect the game "
                 "to end; ending with status %d\n",
                 status, test->test_suite_name(), test->name(), kStrayExitStatus);
    // _exit does not flush stdio buffers, so the message is flushed first. _exit also skips
    // gtest's exit handling, which leaves only the status to report the fault.
    std::fflush(stderr);
    _exit(kStrayExitStatus);
}
}

// The start-up calls, recorded by name with their arguments.
static void record_call(const char *name, const char *text, long a0 = 0, long a1 = 0,
                        long a2 = 0, long a3 = 0)
{
    // Call{} zeroes text, so a null text leaves it empty, and call_names then prints the name
    // alone. Longer strings are cut to 63 characters.
    Call c{};
    c.kind = Call::kCall;
    c.name = name;
    if (text)
        std::snprintf(c.text, sizeof c.text, "%s", text);
    c.arg[0] = a0;
    c.arg[1] = a1;
    c.arg[2] = a2;
    c.arg[3] = a3;
    record(c);
}

void record_note(const char *name, long a0, long a1, long a2, long a3)
{
    record_call(name, nullptr, a0, a1, a2, a3);
}

extern "C" {
int __real_SDL_Init(Uint32 flags);
void __real_SDL_WM_SetCaption(const char *title, const char *icon);
void __real_SDL_WM_SetIcon(SDL_Surface *icon, Uint8 *mask);
SDL_RWops *__real_SDL_RWFromFile(const char *file, const char *mode);
SDL_Surface *__real_SDL_LoadBMP_RW(SDL_RWops *src, int freesrc);
int __real_SDL_SetColorKey(SDL_Surface *s, Uint32 flag, Uint32 key);

int __wrap_SDL_Init(Uint32 flags)
{
    record_call("SDL_Init", nullptr, static_cast<long>(flags));
    return __real_SDL_Init(flags);
}

SDL_Surface *__wrap_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags)
{
    record_call("SDL_SetVideoMode", nullptr, w, h, bpp, static_cast<long>(flags));
    // Fails as SDL would, with the error set and null returned, without reaching the layer below,
    // so the game's failure path runs.
    if (script.refuse_video_mode) {
        SDL_SetError("Couldn't set video mode (refused by the test)");
        return nullptr;
    }
    return video_mode_below(w, h, bpp, flags);
}

void __wrap_SDL_WM_SetCaption(const char *title, const char *icon)
{
    // Only whether icon is null is kept, not its string.
    record_call("SDL_WM_SetCaption", title, icon == nullptr);
    __real_SDL_WM_SetCaption(title, icon);
}

void __wrap_SDL_WM_SetIcon(SDL_Surface *icon, Uint8 *mask)
{
    record_call("SDL_WM_SetIcon", nullptr, icon != nullptr, mask == nullptr);
    __real_SDL_WM_SetIcon(icon, mask);
}

SDL_RWops *__wrap_SDL_RWFromFile(const char *file, const char *mode)
{
    // arg[0] is 1 only for the mode "rb" exactly; a null mode gives 0.
    record_call("SDL_RWFromFile", file, mode && std::strcmp(mode, "rb") == 0);
    return __real_SDL_RWFromFile(file, mode);
}

SDL_Surface *__wrap_SDL_LoadBMP_RW(SDL_RWops *src, int freesrc)
{
    // Recorded after the real load so that arg[1] tells whether the image loaded.
    SDL_Surface *s = __real_SDL_LoadBMP_RW(src, freesrc);
    record_call("SDL_LoadBMP_RW", nullptr, freesrc, s != nullptr);
    return s;
}

// arg[2]: whether the key is white as mapped into the image's own format.
int __wrap_SDL_SetColorKey(SDL_Surface *s, Uint32 flag, Uint32 key)
{
    // A null surface counts as not white, without reading its format.
    const bool white = s && key == SDL_MapRGB(s->format, 255, 255, 255);
    record_call("SDL_SetColorKey", nullptr, static_cast<long>(flag), static_cast<long>(key), white);
    return __real_SDL_SetColorKey(s, flag, key);
}
}

// ---------------------------------------------------------------------------
// Views
// ---------------------------------------------------------------------------

std::ostream &operator<<(std::ostream &os, const Pos &p)
{
    return os << "(" << p.x << ", " << p.y << ")";
}

std::vector<Pos> blits_of(const std::vector<Call> &t, char image)
{
    std::vector<Pos> out;
    for (const Call &c : t)
        if (c.kind == Call::kBlit && c.image == image)
            out.push_back({c.x, c.y});
    return out;
}

std::vector<Pos> ball_positions(const std::vector<Call> &t)
{
    return blits_of(t, 'O');
}

int count_delays(const std::vector<Call> &t, Uint32 ms)
{
    int n = 0;
    for (const Call &c : t)
        n += c.kind == Call::kDelay && c.ms == ms;
    return n;
}

int count_flips(const std::vector<Call> &t)
{
    int n = 0;
    for (const Call &c : t)
        n += c.kind == Call::kFlip;
    return n;
}

std::vector<std::string> call_names(const std::vector<Call> &t)
{
    std::vector<std::string> out;
    for (const Call &c : t) {
        switch (c.kind) {
        case Call::kBlit: out.push_back(std::string("blit ") + c.image); break;
        case Call::kDelay: out.push_back("delay " + std::to_string(c.ms)); break;
        case Call::kFlip: out.push_back("flip"); break;
        case Call::kCall:
            out.push_back(std::string(c.name) + (c.text[0] ? std::string(" ") + c.text : ""));
            break;
        }
    }
    return out;
}

std::vector<std::vector<Pos>> rallies(const std::vector<Call> &t)
{
    // Starts with one list, so ball positions before the first serve pause land in out[0]. Two
    // serve pauses give three lists.
    std::vector<std::vector<Pos>> out(1);
    for (const Call &c : t) {
        if (c.kind == Call::kDelay && c.ms == kServePauseMs)
            out.emplace_back();
        if (c.kind == Call::kBlit && c.image == 'O')
            out.back().push_back({c.x, c.y});
    }
    return out;
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void push_key(SDLKey key, SDLMod mod, Uint8 type)
{
    // ASSERT in a helper returns only from the helper; the failure is recorded and the test goes
    // on.
    ASSERT_EQ(push_key_event(key, mod, type), 0) << SDL_GetError();
}

void push_event_of_type(Uint8 type)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    // Only a mouse press gets fields, a left-button press at (100, 100); every other type is zero
    // apart from its type.
    if (type == SDL_MOUSEBUTTONDOWN) {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = 100;
        e.button.y = 100;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 0) << SDL_GetError();
}

bool queue_empty()
{
    SDL_Event e;
    // Peeking leaves the event in the queue.
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) == 0;
}

// ---------------------------------------------------------------------------
// What differs between Linux and Windows
// ---------------------------------------------------------------------------

void set_env(const char *name, const char *value)
{
#ifdef _WIN32
    _putenv_s(name, value);
#else
    // The last argument 1 replaces a value already set.
    setenv(name, value, 1);
#endif
}

std::filesystem::path make_temp_folder(const char *prefix)
{
    const std::filesystem::path tmp = std::filesystem::temp_directory_path();
    std::random_device seed;
    for (;;) {
        // A name that already exists makes create_directory return false and another number is
        // tried. A real failure throws std::filesystem_error instead.
        const std::filesystem::path folder = tmp / (prefix + std::to_string(seed()));
        if (std::filesystem::create_directory(folder))
            return folder;
    }
}

// ---------------------------------------------------------------------------
// Fixture
// ---------------------------------------------------------------------------

// The game's start values, as init() left them when SDL was first brought up.
static ball_state start_ball;
static paddle_pos start_left, start_right;

static void start_sdl_once()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Set before init() so that SDL opens the dummy driver and never a real display.
    set_env("SDL_VIDEODRIVER", "dummy");
    init();
    init_graphics();
    // Taken once, right after the first init(), and restored by every SetUp.
    start_ball = move;
    start_left = L;
    start_right = R;
}

void GameTest::SetUp()
{
    start_sdl_once();
    SDL_Event e;
    // Drains events a previous test left in the queue.
    while (SDL_PollEvent(&e)) {
    }
    // Freed so that the next menu test loads the image again rather than finding it already there.
    if (menu) {  // loaded again by a menu test
        SDL_FreeSurface(menu);
        menu = nullptr;
    }
    move = start_ball;
    L = start_left;
    R = start_right;
    BALL = BAR_L = BAR_R = SDL_Rect{0, 0, 0, 0};
    menu1 = 0;
    script_set(Script{});
    // The game's window opened again as init() opens it, and `screen` the
    // game's once more: a test that switched the window (full screen) or
    // re-pointed `screen` leaves nothing to the next.
    screen = SDL_SetVideoMode(kScreenW, kScreenH, kScreenBpp, SDL_DOUBLEBUF);
    // Stops this test before it runs with no window.
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    // Cleared last so that the SDL_SetVideoMode call just above, which the wrapper records, does
    // not appear in the test's trace.
    trace_clear();
}
