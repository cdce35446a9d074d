// Cost of the disk scan and the SMART refresh on a machine with 64 plain
// disks, with a fake smartctl that answers at once.  The module's own CPU
// time (getrusage RUSAGE_SELF) is reported apart from the time of the tool
// processes (RUSAGE_CHILDREN), per disk and pass.
//
// Goal: under 0.5 ms of the module's own CPU per disk and pass.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "core/halvex.h"
#include "storage/disk.h"

namespace {

constexpr int kDisks = 64;

const char kAttributes[] =
    "smartctl 7.3 2022-02-28 r5338 [i686-linux-5.10.0-32-686-pae] (local build)\n"
    "Copyright (C) 2002-22, Bruce Allen, Christian Franke, www.smartmontools.org\n"
    "\n"
    "=== START OF READ SMART DATA SECTION ===\n"
    "SMART Attributes Data Structure revision number: 16\n"
    "Vendor Specific SMART Attributes with Thresholds:\n"
    "ID# ATTRIBUTE_NAME          FLAG     VALUE WORST THRESH TYPE      UPDATED  WHEN_FAILED RAW_VALUE\n"
    "  1 Raw_Read_Error_Rate     0x000b   100   100   016    Pre-fail  Always       -       0\n"
    "  2 Throughput_Performance  0x0005   136   136   054    Pre-fail  Offline      -       80\n"
    "  3 Spin_Up_Time            0x0007   128   128   024    Pre-fail  Always       -       612 (Average 601)\n"
    "  4 Start_Stop_Count        0x0012   100   100   000    Old_age   Always       -       91\n"
    "  5 Reallocated_Sector_Ct   0x0033   100   100   005    Pre-fail  Always       -       0\n"
    "  7 Seek_Error_Rate         0x000b   100   100   067    Pre-fail  Always       -       0\n"
    "  8 Seek_Time_Performance   0x0005   124   124   020    Pre-fail  Offline      -       33\n"
    "  9 Power_On_Hours          0x0012   094   094   000    Old_age   Always       -       41822\n"
    " 10 Spin_Retry_Count        0x0013   100   100   060    Pre-fail  Always       -       0\n"
    " 12 Power_Cycle_Count       0x0032   100   100   000    Old_age   Always       -       88\n"
    "192 Power-Off_Retract_Count 0x0032   099   099   000    Old_age   Always       -       1822\n"
    "193 Load_Cycle_Count        0x0012   099   099   000    Old_age   Always       -       1822\n"
    "194 Temperature_Celsius     0x0002   176   176   000    Old_age   Always       -       34 (Min/Max 18/47)\n"
    "196 Reallocated_Event_Count 0x0032   100   100   000    Old_age   Always       -       0\n"
    "197 Current_Pending_Sector  0x0022   100   100   000    Old_age   Always       -       0\n"
    "198 Offline_Uncorrectable   0x0008   100   100   000    Old_age   Offline      -       0\n"
    "199 UDMA_CRC_Error_Count    0x000a   200   200   000    Old_age   Always       -       0\n"
    "\n";

std::string Identity(int index) {
    char serial[32];
    std::snprintf(serial, sizeof serial, "PK2361B%07d", index);
    return std::string(
               "smartctl 7.3 2022-02-28 r5338 [i686-linux-5.10.0-32-686-pae] (local build)\n"
               "Copyright (C) 2002-22, Bruce Allen, Christian Franke, www.smartmontools.org\n"
               "\n"
               "=== START OF INFORMATION SECTION ===\n"
               "Model Family:     HGST Ultrastar 7K4000\n"
               "Device Model:     HGST HUS724040ALE640\n"
               "Serial Number:    ") +
           serial +
           "\n"
           "LU WWN Device Id: 5 000cca 22bc1d2e3\n"
           "Firmware Version: MJAOA5E0\n"
           "User Capacity:    4,000,787,030,016 bytes [4.00 TB]\n"
           "Sector Sizes:     512 bytes logical, 4096 bytes physical\n"
           "Rotation Rate:    7200 rpm\n"
           "Device is:        In smartctl database 7.3/5319\n"
           "Local Time is:    Tue Mar 12 10:15:42 2024 UTC\n"
           "SMART support is: Available - device has SMART capability.\n"
           "SMART support is: Enabled\n"
           "\n";
}

// /dev/sda ... /dev/sdz, /dev/sdaa ...
std::string DeviceName(int index) {
    std::string letters;
    int n = index;
    do {
        letters.insert(letters.begin(), static_cast<char>('a' + n % 26));
        n = n / 26 - 1;
    } while (n >= 0);
    return "/dev/sd" + letters;
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// A working directory with the fake smartctl and its answers.
class FakeMachine {
public:
    FakeMachine() {
        char pattern[] = "/tmp/zz_scan_bench.XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) return;
        dir_ = made;
        if (getcwd(previous_, sizeof previous_) == nullptr) previous_[0] = '\0';
        if (chdir(dir_.c_str()) != 0) return;
#ifdef ZZ_FAKE_TOOL
        if (symlink(ZZ_FAKE_TOOL, "smartctl") != 0) return;
#else
        return;
#endif
        mkdir("smartctl.d", 0755);
        std::string scan;
        for (int i = 0; i < kDisks; ++i)
            scan += DeviceName(i) + " -d sat # " + DeviceName(i) + " [SAT], ATA device\n";
        AddCase("--scan", scan);
        for (int i = 0; i < kDisks; ++i) {
            AddCase("-i\t" + DeviceName(i), Identity(i));
            AddCase("-A\t" + DeviceName(i), kAttributes);
        }
        ready_ = true;
    }
    ~FakeMachine() {
        if (previous_[0] && chdir(previous_) != 0) std::perror("chdir");
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    bool ready() const { return ready_; }

private:
    void AddCase(const std::string& encodedArgs, const std::string& out) {
        const std::string folder = "smartctl.d/case." + std::to_string(++cases_);
        mkdir(folder.c_str(), 0755);
        WriteFile(folder + "/args", encodedArgs + "\n");
        WriteFile(folder + "/1.out", out);
    }

    std::string dir_;
    char previous_[4096] = {};
    int cases_ = 0;
    bool ready_ = false;
};

double CpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

std::unique_ptr<CHalvex> MakeHalvex() {
    auto halvex = std::make_unique<CHalvex>();
    halvex->toolMask = 0x01;
    halvex->diskBySlotDir = "by-slot/";  // none: no slot links
    return halvex;
}

// Counters of own and children CPU per disk and pass.
class CpuMeter {
public:
    void Start() {
        self_ = CpuMs(RUSAGE_SELF);
        children_ = CpuMs(RUSAGE_CHILDREN);
    }
    void Stop() {
        selfTotal_ += CpuMs(RUSAGE_SELF) - self_;
        childrenTotal_ += CpuMs(RUSAGE_CHILDREN) - children_;
    }
    void Report(benchmark::State& state) const {
        const double passes = static_cast<double>(state.iterations()) * kDisks;
        state.counters["self_ms_per_disk"] = selfTotal_ / passes;
        state.counters["children_ms_per_disk"] = childrenTotal_ / passes;
    }

private:
    double self_ = 0, children_ = 0, selfTotal_ = 0, childrenTotal_ = 0;
};

// The start-up scan: device list, identity of every disk, first SMART
// reading.
void BM_FullScanAndRefresh(benchmark::State& state) {
    FakeMachine machine;
    if (!machine.ready()) {
        state.SkipWithError("fake smartctl not available");
        return;
    }
    CpuMeter meter;
    for (auto _ : state) {
        meter.Start();
        auto halvex = MakeHalvex();
        halvex->ScanDisks(true);
        halvex->RefreshSmart();
        meter.Stop();
        if (halvex->disks.size() != kDisks) state.SkipWithError("disks missing");
    }
    meter.Report(state);
}

// A later pass: quick scan and SMART refresh of the known disks.
void BM_QuickScanAndRefresh(benchmark::State& state) {
    FakeMachine machine;
    if (!machine.ready()) {
        state.SkipWithError("fake smartctl not available");
        return;
    }
    auto halvex = MakeHalvex();
    halvex->ScanDisks(true);
    halvex->RefreshSmart();
    CpuMeter meter;
    for (auto _ : state) {
        meter.Start();
        halvex->ScanDisks(false);
        halvex->RefreshSmart();
        meter.Stop();
    }
    if (halvex->disks.size() != kDisks || halvex->disks.back()->attributes.size() != 17)
        state.SkipWithError("unexpected inventory");
    meter.Report(state);
}

}  // namespace

BENCHMARK(BM_FullScanAndRefresh)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_QuickScanAndRefresh)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
