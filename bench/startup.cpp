// Starts programs that report their first paint (OEE_REPORT_SHOWN) and measures, over
// repeated runs, the time from starting one to its first shown window and its peak
// resident memory. Runs the programs in turn so that both see the same machine load.
//   startup [--steps] RUNS PROGRAM...
// Prints, for each program: its median time in milliseconds and median peak memory in KiB.
// With --steps, each program's line is followed by one line for each step of start-up it
// reports ("step NAME WALL CPU PROCESS_CPU"): the step's name, the median time from the start
// to it, and the median CPU time by then of the thread that reported it and of all the
// program's threads, in milliseconds.
// When DISPLAY names an X server, the probe stays connected to it while it measures.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// By default Xvfb starts over each time its last client leaves, and every start measured
// would then wait for it (about 15 ms, most of it compiling the keyboard map), which a
// desktop's server never does. While this connection is open the server keeps a client.
class DisplayConnection {
public:
    DisplayConnection() = default;
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;
    ~DisplayConnection()
    {
        if (connection_)
            xcb_disconnect(connection_);
    }

    // False when DISPLAY is set and its server cannot be reached.
    bool open()
    {
        if (!std::getenv("DISPLAY"))
            return true;
        connection_ = xcb_connect(nullptr, nullptr);
        return xcb_connection_has_error(connection_) == 0;
    }

private:
    xcb_connection_t* connection_ = nullptr;
};

struct Step {
    std::string name;
    double milliseconds = 0; // from the start
    double cpuMilliseconds = 0; // of the thread that reported it
    double processCpuMilliseconds = 0; // of all the program's threads
};

struct Run {
    double milliseconds = 0;
    long peakKiB = 0;
    std::vector<Step> steps;
};

long long monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The steps a program wrote, timed from startNanoseconds on the monotonic clock.
std::vector<Step> stepsIn(const std::string& output, long long startNanoseconds)
{
    std::vector<Step> steps;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        char name[64];
        long long wall = 0;
        long long cpu = 0;
        long long processCpu = 0;
        if (std::sscanf(line.c_str(), "step %63s %lld %lld %lld", name, &wall, &cpu, &processCpu) == 4)
            steps.push_back({ name, static_cast<double>(wall - startNanoseconds) / 1e6, static_cast<double>(cpu) / 1e6,
                static_cast<double>(processCpu) / 1e6 });
    }
    return steps;
}

// One start of program; false when it did not report its first paint in time.
bool measure(const char* program, Run& run)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    const auto start = std::chrono::steady_clock::now();
    const long long startNanoseconds = monotonicNanoseconds();
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        setenv("OEE_REPORT_SHOWN", "1", 1);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string received;
    bool shown = false;
    const auto deadline = start + std::chrono::seconds(30);
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        pollfd fd { pipeFds[0], POLLIN, 0 };
        if (poll(&fd, 1, 100) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
        shown = received.find("shown\n") != std::string::npos;
    }
    const auto end = std::chrono::steady_clock::now();
    // Let it settle as a user would see it, then end it without its teardown.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGKILL);
    int status = 0;
    rusage usage {};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) { }
    close(pipeFds[0]);
    run.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.steps = stepsIn(received, startNanoseconds);
    return shown;
}

template <typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each step's times over the runs, in the order the steps first came.
class StepTimes {
public:
    void add(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            auto [at, added] = times_.try_emplace(step.name);
            if (added)
                order_.push_back(step.name);
            at->second.wall.push_back(step.milliseconds);
            at->second.cpu.push_back(step.cpuMilliseconds);
            at->second.processCpu.push_back(step.processCpuMilliseconds);
        }
    }

    void print() const;

private:
    struct Times {
        std::vector<double> wall;
        std::vector<double> cpu;
        std::vector<double> processCpu;
    };
    std::vector<std::string> order_;
    std::map<std::string, Times> times_;
};

void StepTimes::print() const
{
    for (const std::string& name : order_) {
        const Times& t = times_.at(name);
        std::printf("  %s %.2f %.2f %.2f\n", name.c_str(), median(t.wall), median(t.cpu), median(t.processCpu));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool showSteps = argc > 1 && std::strcmp(argv[1], "--steps") == 0;
    if (showSteps) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fputs("usage: startup [--steps] RUNS PROGRAM...\n", stderr);
        return 2;
    }
    DisplayConnection display;
    if (!display.open()) {
        std::fputs("startup: cannot connect to the X server that DISPLAY names\n", stderr);
        return 1;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const int programs = argc - 2;
    std::vector<std::vector<double>> times(static_cast<std::size_t>(programs));
    std::vector<std::vector<long>> peaks(static_cast<std::size_t>(programs));
    std::vector<StepTimes> steps(static_cast<std::size_t>(programs));
    for (int r = 0; r < runs + 1; ++r) {
        for (int p = 0; p < programs; ++p) {
            Run run;
            if (!measure(argv[p + 2], run)) {
                std::fprintf(stderr, "%s did not show its window\n", argv[p + 2]);
                return 1;
            }
            if (r > 0) { // the first round only warms the caches
                times[static_cast<std::size_t>(p)].push_back(run.milliseconds);
                peaks[static_cast<std::size_t>(p)].push_back(run.peakKiB);
                steps[static_cast<std::size_t>(p)].add(run.steps);
            }
        }
    }
    for (int p = 0; p < programs; ++p) {
        std::printf("%s %.1f %ld\n", argv[p + 2], median(times[static_cast<std::size_t>(p)]),
            median(peaks[static_cast<std::size_t>(p)]));
        if (showSteps)
            steps[static_cast<std::size_t>(p)].print();
    }
    return 0;
}
