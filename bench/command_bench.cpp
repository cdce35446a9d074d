// Cost of one tool run through the command runner, next to a bare
// posix_spawn + waitpid of the same program, while the process holds 0, 1 GiB
// and about 2 GiB of touched memory (the host is a big process).
//
// Goal: CCommand::Run within 1.3 times the bare start at every size.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "exec/command.h"

extern char** environ;

namespace {

constexpr size_t kMiB = 1024 * 1024;

// Touched anonymous memory of about the asked size.
class HeldMemory {
public:
    // Tries the asked size, then 64 MiB less each time, down to half of it.
    void Hold(size_t askedMiB) {
        if (askedMiB == askedMiB_) return;
        Release();
        askedMiB_ = askedMiB;
        for (size_t mib = askedMiB; mib > 0 && mib * 2 >= askedMiB; mib -= 64) {
            void* p = mmap(nullptr, mib * kMiB, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                           -1, 0);
            if (p == MAP_FAILED) continue;
            char* bytes = static_cast<char*>(p);
            long page = sysconf(_SC_PAGESIZE);
            for (size_t i = 0; i < mib * kMiB; i += static_cast<size_t>(page)) bytes[i] = 1;
            base_ = p;
            heldMiB_ = mib;
            return;
        }
    }
    size_t heldMiB() const { return heldMiB_; }
    ~HeldMemory() { Release(); }

private:
    void Release() {
        if (base_) munmap(base_, heldMiB_ * kMiB);
        base_ = nullptr;
        heldMiB_ = 0;
    }
    void* base_ = nullptr;
    size_t heldMiB_ = 0;
    size_t askedMiB_ = static_cast<size_t>(-1);
};

HeldMemory g_memory;

void Prepare(benchmark::State& state) {
    g_memory.Hold(static_cast<size_t>(state.range(0)));
    state.counters["held_MiB"] = static_cast<double>(g_memory.heldMiB());
    if (state.range(0) > 0 && g_memory.heldMiB() == 0) {
        state.SkipWithError("could not hold the memory");
    }
}

void BM_CommandRun(benchmark::State& state) {
    Prepare(state);
    CCommand command;
    std::string output;
    for (auto _ : state) {
        if (command.Run(output, "true", nullptr) != 0) {
            state.SkipWithError("true failed");
            break;
        }
    }
}

void BM_SpawnAndWait(benchmark::State& state) {
    Prepare(state);
    const std::string path = FindInPath("true");
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    for (auto _ : state) {
        pid_t pid;
        int status = 0;
        if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || status != 0) {
            state.SkipWithError("posix_spawn of true failed");
            break;
        }
    }
}

// The console report, with the per-run times kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions only their mean counts.
            bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (run.run_type == Run::RT_Aggregate && !mean) continue;
            Time& time = times_[run.run_name.args][run.run_name.function_name];
            if (time.fromMean && !mean) continue;
            time.micros = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
            auto held = run.counters.find("held_MiB");
            time.held = held == run.counters.end() ? 0.0 : double(held->second);
            time.fromMean = mean;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintSummary() const {
        std::printf("\n%-10s %-10s %14s %14s %8s\n", "asked MiB", "held MiB", "Run us/run",
                    "spawn us/run", "ratio");
        for (const auto& [size, byName] : times_) {
            auto run = byName.find("BM_CommandRun");
            auto spawn = byName.find("BM_SpawnAndWait");
            if (run == byName.end() || spawn == byName.end()) continue;
            std::printf("%-10s %-10.0f %14.1f %14.1f %8.2f\n", size.c_str(), run->second.held,
                        run->second.micros, spawn->second.micros,
                        run->second.micros / spawn->second.micros);
        }
    }

private:
    struct Time {
        double micros = 0;
        double held = 0;
        bool fromMean = false;
    };
    std::map<std::string, std::map<std::string, Time>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // Both variants at one size before the next, so each size is touched once.
    for (long mib : {0L, 1024L, 2048L}) {
        benchmark::RegisterBenchmark("BM_CommandRun", BM_CommandRun)->Arg(mib)->UseRealTime();
        benchmark::RegisterBenchmark("BM_SpawnAndWait", BM_SpawnAndWait)->Arg(mib)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
