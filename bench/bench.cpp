// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Runs the floor loop and both play modes of the real game with the frame
// recorder preloaded, under whatever video driver the environment selects,
// then, with REBONDO_BENCH_CPU set (below), holds the menu and a match for
// their CPU time, and prints one Markdown table row:
//   driver | floor | match (ratio) | practice (ratio) | exec to first menu flip |
//   peak RSS MiB | serves skipped | cores: menu, match
// Usage: rebondo_bench LABEL GAME FLOOR SHIM ROOT FRAMES RUNS
//   ROOT is the folder that holds data/; each of the RUNS rounds runs the
//   floor, the match and the practice once, for FRAMES frame periods each.
//   Windows programs (GAME and FLOOR ending in .exe, the recorder linked in;
//   SHIM is then "-") run under Wine through the command in REBONDO_WINE_RUN.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "median.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int kRunTimeoutS = 600;  // a stuck run is killed after this
const int kCpuSpanS = 10;      // each CPU figure is taken over this span
const int kCpuSettleS = 1;     // after a stage begins, before its figure

struct result {
    long frames = 0;
    long long median_ns = 0, p90_ns = 0, first_flip_ns = -1;
    long peak_rss_kib = -1;
    int serves = 0;
};

struct config {
    std::string label, game, floor, shim, root;
    long frames = 2000;
    int runs = 3;
};

// How the game's CPU time is measured: the tool (bench/cpu), the processes
// that serve the game (its X server) and an environment entry that marks
// others (Wine's).
struct cpu_config {
    std::string tool, env;
    std::vector<std::string> pids;
};

long long now_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// The time of day, the clock a Windows program under Wine shares with us.
long long time_of_day_ns()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

bool is_windows(const std::string &program)
{
    return program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}

[[noreturn]] void die(const std::string &why)
{
    std::fprintf(stderr, "rebondo_bench: %s\n", why.c_str());
    std::exit(1);
}

// A temporary file for the recorder to write to.
std::string temp_file()
{
    char out[] = "/tmp/rebondo-bench-XXXXXX";
    const int fd = mkstemp(out);
    if (fd < 0)
        die("cannot create a result file");
    close(fd);
    return out;
}

// Starts PROGRAM (with ARG when not empty) in ROOT with the recorder writing
// to OUT, and with each of EXTRA's NAME=VALUE in its environment.
pid_t start(const config &c, const std::string &program, const std::string &arg, char key,
            const std::string &out, const std::vector<std::string> &extra, long long &t0)
{
    const bool windows = is_windows(program);
    const char *wine_run = std::getenv("REBONDO_WINE_RUN");
    if (windows && wine_run == nullptr)
        die("REBONDO_WINE_RUN must name the command that runs " + program);
    t0 = now_ns();
    const long long t0_for_program = windows ? time_of_day_ns() : t0;
    const pid_t pid = fork();
    if (pid < 0)
        die("fork failed");
    if (pid == 0) {
        if (chdir(c.root.c_str()) != 0)
            _exit(126);
        if (!windows)
            setenv("LD_PRELOAD", c.shim.c_str(), 1);
        setenv("REBONDO_BENCH_OUT", out.c_str(), 1);
        setenv("REBONDO_BENCH_FRAMES", std::to_string(c.frames).c_str(), 1);
        setenv("REBONDO_BENCH_T0", std::to_string(t0_for_program).c_str(), 1);
        if (key != 0)
            setenv("REBONDO_BENCH_KEY", std::string(1, key).c_str(), 1);
        for (const std::string &e : extra)
            putenv(const_cast<char *>(e.c_str()));
        std::vector<const char *> argv;
        if (windows)
            argv.push_back(wine_run);
        argv.push_back(program.c_str());
        if (!arg.empty())
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        execv(argv[0], const_cast<char *const *>(argv.data()));
        _exit(127);
    }
    return pid;
}

// Waits for PROGRAM, started at T0, to end well.
void finish(const std::string &program, pid_t pid, long long t0)
{
    int status = 0;
    const long long deadline = t0 + kRunTimeoutS * 1000000000LL;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (now_ns() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            die(program + " did not finish");
        }
        usleep(20000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(program + " failed (status " + std::to_string(status) + ")");
}

// Runs PROGRAM (with ARG when not empty) in ROOT with the recorder, waits
// for it and reads its result line.
result run_once(const config &c, const std::string &program, const std::string &arg, char key)
{
    const std::string out = temp_file();
    long long t0 = 0;
    const pid_t pid = start(c, program, arg, key, out, {}, t0);
    finish(program, pid, t0);

    result r;
    FILE *f = std::fopen(out.c_str(), "r");
    const int got = f ? std::fscanf(f, "frames %ld median_ns %lld p90_ns %lld first_flip_ns %lld peak_rss_kib %ld serves %d",
                                    &r.frames, &r.median_ns, &r.p90_ns, &r.first_flip_ns,
                                    &r.peak_rss_kib, &r.serves)
                      : 0;
    if (f)
        std::fclose(f);
    unlink(out.c_str());
    if (got != 6)
        die(program + " wrote no result");
    return r;
}

// Waits until the recorder has written LINE to OUT.
void wait_for_mark(const std::string &program, const std::string &out, const std::string &line, long long t0)
{
    for (;;) {
        FILE *f = std::fopen(out.c_str(), "r");
        char text[64];
        // A Windows program ends its lines with \r\n.
        while (f != nullptr && std::fgets(text, sizeof text, f) != nullptr)
            if (std::string(text, std::strcspn(text, "\r\n")) == line) {
                std::fclose(f);
                return;
            }
        if (f != nullptr)
            std::fclose(f);
        if (now_ns() > t0 + kRunTimeoutS * 1000000000LL)
            die(program + " never reached its " + line);
        usleep(20000);
    }
}

// The cores used by the game (PID and its descendants) and the processes
// that serve it, over kCpuSpanS, as bench/cpu measures them.
std::string cores(const cpu_config &cpu, pid_t pid)
{
    std::vector<std::string> args = {cpu.tool, std::to_string(kCpuSpanS)};
    if (!cpu.env.empty()) {
        args.push_back("--env");
        args.push_back(cpu.env);
    }
    args.push_back(std::to_string(pid));
    for (const std::string &p : cpu.pids)
        args.push_back(p);
    int fds[2];
    if (pipe(fds) != 0)
        die("pipe failed");
    const pid_t child = fork();
    if (child < 0)
        die("fork failed");
    if (child == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buffer[64];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        die(cpu.tool + " failed");
    return text;
}

// What the menu and a match nobody steers cost, each held for a while.
std::string cpu_run(const config &c, const cpu_config &cpu)
{
    const std::string out = temp_file();
    const long long hold_ms = (kCpuSettleS * 2 + kCpuSpanS) * 1000LL;
    long long t0 = 0;
    const pid_t pid = start(c, c.game, "", 'b', out, {"REBONDO_BENCH_HOLD_MS=" + std::to_string(hold_ms)}, t0);
    std::string menu_and_match;
    for (const char *stage : {"menu", "play"}) {
        wait_for_mark(c.game, out, stage, t0);
        sleep(kCpuSettleS);
        menu_and_match += (menu_and_match.empty() ? "" : ", ") + cores(cpu, pid);
    }
    finish(c.game, pid, t0);
    unlink(out.c_str());
    return menu_and_match;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc != 8)
        die("usage: rebondo_bench LABEL GAME FLOOR SHIM ROOT FRAMES RUNS");
    config c;
    c.label = argv[1];
    c.game = argv[2];
    c.floor = argv[3];
    c.shim = argv[4];
    c.root = argv[5];
    c.frames = std::strtol(argv[6], nullptr, 10);
    c.runs = std::atoi(argv[7]);
    if (c.frames < 10 || c.runs < 1)
        die("FRAMES must be at least 10 and RUNS at least 1");

    // Rounds interleave the three loops so that a slow spell of the machine
    // falls on all of them alike.
    std::vector<double> floor_ms, match_ms, practice_ms, first_flip_ms;
    long peak_kib = 0;
    int serves = 0;
    for (int i = 0; i < c.runs; ++i) {
        // The floor runs a little longer than the frames it is timed over.
        const result f = run_once(c, c.floor, std::to_string(c.frames + 10), 0);
        floor_ms.push_back(f.median_ns / 1e6);
        for (const char key : {'b', 'q'}) {
            const result g = run_once(c, c.game, "", key);
            (key == 'b' ? match_ms : practice_ms).push_back(g.median_ns / 1e6);
            first_flip_ms.push_back(g.first_flip_ns / 1e6);
            peak_kib = std::max(peak_kib, g.peak_rss_kib);
            serves += g.serves;
        }
    }

    // Cores in the menu and in a match, once: REBONDO_BENCH_CPU names
    // bench/cpu, REBONDO_BENCH_CPU_PIDS the processes that serve the game,
    // REBONDO_BENCH_CPU_ENV an environment entry that marks more of them.
    std::string cpu = "-";
    if (const char *tool = std::getenv("REBONDO_BENCH_CPU")) {
        cpu_config k;
        k.tool = tool;
        if (const char *e = std::getenv("REBONDO_BENCH_CPU_ENV"))
            k.env = e;
        std::istringstream pids(std::getenv("REBONDO_BENCH_CPU_PIDS") ? std::getenv("REBONDO_BENCH_CPU_PIDS") : "");
        for (std::string pid; pids >> pid;)
            k.pids.push_back(pid);
        cpu = cpu_run(c, k);
    }

    const double fl = median_of(floor_ms), ma = median_of(match_ms), pr = median_of(practice_ms);
    std::printf("| %s | %.3f | %.3f (%.3f) | %.3f (%.3f) | %.1f | %.1f | %d | %s |\n", c.label.c_str(), fl, ma,
                ma / fl, pr, pr / fl, median_of(first_flip_ms), peak_kib / 1024.0, serves, cpu.c_str());
    return 0;
}
