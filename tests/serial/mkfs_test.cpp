// Tests that start processes named like mkfs: the mkfs check looks at every
// process of the machine, so these run alone (RUN_SERIAL), never beside
// tests that open the module.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "exec/oshelpers.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"
#include "tools/hostsim/hostsim.h"

extern char** environ;

namespace {

// A process started with the given argument list (argv[0] included) in a
// process group of its own, killed with the group at the end of the object.
class SleepingProcess {
public:
    SleepingProcess(const std::string& program, std::vector<std::string> args)
        : args_(std::move(args)) {
        std::vector<char*> argv;
        for (std::string& arg : args_) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        if (posix_spawn(&pid_, program.c_str(), nullptr, &attr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawnattr_destroy(&attr);
    }
    ~SleepingProcess() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    bool started() const { return pid_ > 0; }

private:
    std::vector<std::string> args_;
    pid_t pid_ = -1;
};

TEST(IsMkfsRunning, LooksAtTheProgramAsStarted) {
    if (IsMkfsRunning()) GTEST_SKIP() << "a mkfs runs on this machine";
    TempDir temp;
    const std::string copy = temp.path() + "/mkfs.testing";
    std::filesystem::copy_file("/bin/sleep", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    {
        SleepingProcess process(copy, {copy, "30"});
        ASSERT_TRUE(process.started());
        EXPECT_TRUE(IsMkfsRunning());
    }
    // mkfs only in a later argument: a shell that keeps running with it.
    const char* script = "sleep 30; exit 0";
    struct Case {
        const char* program;
        std::vector<std::string> args;
        bool found;
    } cases[] = {
        {"/bin/sleep", {"MKFS", "30"}, true},
        {"/bin/sleep", {"/sbin/MkFs.ext4", "30"}, true},
        {"/bin/sleep", {"xmkfsx", "30"}, true},
        {"/bin/sh", {"sh", "-c", script, "mkfs"}, false},
        {"/bin/sh", {"/bin/sh", "-c", script, "/sbin/mkfs.ext4"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        SleepingProcess process(c.program, c.args);
        ASSERT_TRUE(process.started());
        EXPECT_EQ(IsMkfsRunning(), c.found);
    }
    EXPECT_FALSE(IsMkfsRunning());
}

TEST(MkfsAtOpen, SkipsTheFirstScanAndItsProbes) {
    if (!FakeTools::Available()) GTEST_SKIP() << "fake tool not built";
    if (IsMkfsRunning()) GTEST_SKIP() << "a mkfs runs on this machine";
    TempDir dir;
    FakeTools fakes(dir.path());
    fakes.Install("lshw");
    fakes.AnswerFile("lshw", {"-xml"}, "lshw/vm-no-list/xml.xml");
    fakes.Install("smartctl");
    fakes.AnswerFile("smartctl", {"--scan"}, "smartctl/two-disks-hot/scan.txt");
    fakes.AnswerFile("smartctl", {"-V"}, "smartctl/version-7.3/V.txt");
    dir.Write("zevuzoze.xml",
              "<Kivo Delta=\"0\"><Storage ID=\"3604480\"><Disk Name=\"/dev/sda\" SerialNumber=\"WD-WCC1P0731552\" />"
              "</Storage></Kivo>");
    const std::string copy = dir.path() + "/mkfs.busy";
    std::filesystem::copy_file("/bin/sleep", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    SleepingProcess mkfs(copy, {copy, "30"});
    ASSERT_TRUE(mkfs.started());

    HostSim sim;
    std::string error;
    ASSERT_TRUE(sim.Load(ZZ_SIM_MODULE_PATH, error)) << error;
    sim.Open();
    sim.Close();
    EXPECT_TRUE(sim.HasLog("Skipping disk scan because mkfs is running on the system \n", 25));
    EXPECT_EQ(fakes.CallCount("smartctl", {"--scan"}), 0);
    EXPECT_EQ(fakes.CallCount("smartctl", {"-V"}), 0) << "no version probes either";
    // No status document: only the disk's drive-preparation record.
    EXPECT_EQ(sim.Documents(4),
              (std::vector<std::string>{
                  "<?xml ?><Kivo><Storage ID=\"3604480\"><Disk Name=\"/dev/sda\" PrepStatus=\"0\" /></Storage></Kivo>"}));
    // The inventory stays what the file gave.
    auto configs = sim.Documents(256);
    ASSERT_GE(configs.size(), 2u);
    EXPECT_NE(configs[configs.size() - 2].find("SerialNumber=\"WD-WCC1P0731552\""), std::string::npos);
    EXPECT_TRUE(sim.Problems().empty());
}

}  // namespace
