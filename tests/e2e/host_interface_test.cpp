// The module driven through the host stand-in.  Tests that open it load the
// build over the simulated chip (no real port is ever touched); the checks
// of the library file look at the production build.
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_util.h"
#include "tools/hostsim/hostsim.h"

namespace {

// Calls the module's entry points through HostSim and checks the answers at fixed byte offsets,
// then inspects the library file itself with nm, readelf and its ELF header. The fixture loads the
// module before each of its tests, which then either use whole operations such as sim.Open and
// SendStatusUpdate or pass hand-filled blocks to sim.Call. Output blocks start as 0xEE, so a field
// the module left alone differs from one it set to zero. TearDown closes a module that is still
// open and fails the test if HostSim recorded a problem.
const char* const kAnnouncementPrefix =
    "<?xml ?><Kivo Delta=\"0\"><Modules><Module Name=\"ZevuzoZE\" ID=\"3604480\" Version=\"";

// Copying with memcpy allows any offset without alignment or aliasing trouble. There is no bounds
// check: offset + 4 must stay within the block.
uint32_t U32(const uint8_t* block, size_t offset) {
    uint32_t value;
    std::memcpy(&value, block + offset, 4);
    return value;
}

void PutU32(uint8_t* block, size_t offset, uint32_t value) {
    std::memcpy(block + offset, &value, 4);
}

// Stores the address, not the data behind it, so the target must stay alive as long as the module
// may read it.
void PutPtr(uint8_t* block, size_t offset, const void* pointer) {
    std::memcpy(block + offset, &pointer, sizeof pointer);
}

class HostInterface : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body but still runs TearDown, which is why
        // TearDown asks IsOpen before closing.
        std::string error;
        ASSERT_TRUE(sim.Load(ZZ_SIM_MODULE_PATH, error)) << error;
    }
    void TearDown() override {
        if (sim.IsOpen()) sim.Close();
        // Read after Close, so problems that arise while closing count too. The streamed front()
        // is evaluated only when the check fails, so it never touches an empty list.
        EXPECT_TRUE(sim.Problems().empty()) << sim.Problems().front();
    }

    // A 32-bit field that was not written reads back as 0xEEEEEEEE, which none of the results
    // expected here (0, 1, -1, -4) can be mistaken for.
    std::array<uint8_t, 64> Filled() {
        std::array<uint8_t, 64> block;
        block.fill(0xEE);
        return block;
    }

    TempDir dir;
    HostSim sim;
};

TEST_F(HostInterface, LoadFillsItsOutputBlockAndKeepsTheHostBytes) {
    const auto& block = sim.LoadBlock();
    // Pairs of offset and expected word. A failure prints the offset in decimal, so 20 stands for
    // 0x14.
    const std::pair<size_t, uint32_t> words[] = {
        {0x08, 3604480}, {0x0C, 0}, {0x10, 0}, {0x14, 0x3000010}, {0x18, 0}, {0x1C, 0},
        {0x20, 0x3000000}, {0x24, 0x1000000}, {0x28, 0}, {0x3C, 0}};
    for (const auto& word : words) EXPECT_EQ(U32(block.data(), word.first), word.second) << word.first;
    const uint8_t bytes[] = {1, 0, 1, 1, 0, 0};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(block[0x34 + i], bytes[i]) << 0x34 + i;
    // These 18 bytes are the gaps between the ten words and six flag bytes above; together the
    // three checks cover each byte from 0x00 to 0x3F once. The check relies on the block having
    // held 0xEE before Load ran.
    for (size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x3A, 0x3B}) {
        EXPECT_EQ(block[i], 0xEE) << "host byte " << i;
    }
}

TEST_F(HostInterface, SimpleExportsWriteOnlyTheirFields) {
    auto out = Filled();
    // The module is loaded but not opened in this test, and the calls that follow must still
    // answer after Unload. The null input shows that Unload needs no input block.
    sim.Call("Unload", nullptr, out.data());
    EXPECT_EQ(static_cast<int32_t>(U32(out.data(), 0x08)), 0);
    EXPECT_EQ(U32(out.data(), 0x0C), 0xEEEEEEEEu);

    out = Filled();
    sim.Call("Seek", nullptr, out.data());
    EXPECT_EQ(static_cast<int32_t>(U32(out.data(), 0x08)), -4);
    EXPECT_EQ(U32(out.data(), 0x04), 0xEEEEEEEEu);

    auto in = Filled();
    in[0x0C] = 0;
    out = Filled();
    sim.Call("Read", in.data(), out.data());
    EXPECT_EQ(static_cast<int32_t>(U32(out.data(), 0x10)), -1);

    in[0x0C] = 1;  // no instance: returns at once
    out = Filled();
    // This runs on the test's own thread, so a Read that parked here would hang the test instead
    // of failing it.
    sim.Call("Read", in.data(), out.data());
    EXPECT_EQ(static_cast<int32_t>(U32(out.data(), 0x10)), -1);

    in = Filled();
    // Only the request number is set. Request 2, used in a later test, makes IOCTL write at 0x0C
    // and 0x10; request 7 must leave the whole block alone.
    PutU32(in.data(), 0x08, 7);
    out = Filled();
    sim.Call("IOCTL", in.data(), out.data());
    for (uint8_t byte : out) EXPECT_EQ(byte, 0xEE) << "IOCTL with another request writes nothing";

    out = Filled();
    sim.Call("Close", nullptr, out.data());
    EXPECT_EQ(static_cast<int32_t>(U32(out.data(), 0x08)), 0);
}

TEST_F(HostInterface, OpenAnnouncesLastAndParksReadAndKeepAliveUntilClose) {
    sim.Open();
    // Taken without waiting, so the announcement must have been sent by the time Open returns.
    auto messages = sim.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().code, 256u);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(messages.back().text.rfind(kAnnouncementPrefix, 0), 0u) << messages.back().text;
    // The closing text is 21 characters long and starts with the quote that ends Version, so only
    // the version text between prefix and suffix is left unchecked.
    EXPECT_EQ(messages.back().text.substr(messages.back().text.size() - 21), "\" /></Modules></Kivo>");

    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_FALSE(sim.ReadReturned());
    EXPECT_FALSE(sim.KeepAliveReturned());
    EXPECT_EQ(sim.Count(32), 0u) << "no chip: no watchdog events";
    sim.Close();
    // There is no wait after Close: both parked calls must already have returned when it does.
    EXPECT_TRUE(sim.ReadReturned());
    EXPECT_EQ(sim.ReadResult(), 0);
    EXPECT_TRUE(sim.KeepAliveReturned());
}

TEST_F(HostInterface, WriteAndIoctlHandOverAndBuffersComeBackOnce) {
    sim.Open();
    auto in = Filled();
    auto out = Filled();
    // Flag set: nothing happens, 0 at 0x10.
    std::memset(in.data(), 0, in.size());
    in[0x0C] = 1;
    PutU32(in.data(), 0x18, 1);
    sim.Call("Write", in.data(), out.data());
    EXPECT_EQ(U32(out.data(), 0x10), 0u);
    EXPECT_EQ(U32(out.data(), 0x14), 0xEEEEEEEEu);

    // From this module with a code other than 32: nothing.
    std::memset(in.data(), 0, in.size());
    // For Write, the sender's ID is at 0x18 and the message code at 0x20. The sender here is the
    // module's own ID, the one in the announcement.
    PutU32(in.data(), 0x18, 3604480);
    PutU32(in.data(), 0x20, 4);
    out = Filled();
    sim.Call("Write", in.data(), out.data());
    EXPECT_EQ(U32(out.data(), 0x10), 0u);
    EXPECT_EQ(U32(out.data(), 0x14), 0xEEEEEEEEu);

    // Null data or length 0: 1 at 0x14 / 0x10, but nothing queued.
    std::memset(in.data(), 0, in.size());
    PutU32(in.data(), 0x18, 5);
    // Length 10 with a data pointer still zero from the memset is the null-data case; the IOCTL
    // call below is the opposite, a real pointer with length 0.
    PutU32(in.data(), 0x10, 10);
    out = Filled();
    sim.Call("Write", in.data(), out.data());
    EXPECT_EQ(U32(out.data(), 0x14), 1u);
    std::memset(in.data(), 0, in.size());
    PutU32(in.data(), 0x08, 2);
    static const char text[] = "<Kivo Delta=\"1\"/>";
    PutPtr(in.data(), 0x18, text);
    out = Filled();
    sim.Call("IOCTL", in.data(), out.data());
    EXPECT_EQ(U32(out.data(), 0x0C), 0u);
    EXPECT_EQ(U32(out.data(), 0x10), 1u);

    // Real updates, among them a status update from another sender with code 32.
    sim.SendConfigUpdate("<?xml ?><Kivo Delta=\"1\"></Kivo>");
    sim.SendStatusUpdate("<?xml ?><Kivo></Kivo>");
    sim.SendStatusUpdate("<Kivo/>", 77, 32);
    // Waiting before Close shows that the running module returns the buffers, not merely its
    // shutdown.
    EXPECT_TRUE(sim.WaitForBuffersBack(5000));
    sim.Close();
    // One return for each of the three sends. A buffer returned twice, or one returned for the raw
    // calls above, would raise the count.
    EXPECT_EQ(sim.Count(512), 3u);
}

TEST_F(HostInterface, SurvivesTruncatedBinaryAndForeignDocuments) {
    sim.Open();
    std::string binary;
    // 37 is odd, so the products modulo 256 run through all 256 byte values, 16 times over. The
    // first byte is zero, which a C-string reader would take for an empty text.
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 37) & 0xFF));
    const std::vector<std::string> documents = {
        "<?xml ?><Kivo Delta=\"1\"><Storage ID=\"3604480\"><Disk Name=",
        binary,
        "<html><body>not for you</body></html>",
        "<Kivo Delta=\"zero\"><Storage ID=\"abc\"/></Kivo>",
        std::string(1, '\0') + "<Kivo/>",
    };
    for (const auto& document : documents) {
        sim.SendConfigUpdate(document);
        sim.SendStatusUpdate(document);
    }
    EXPECT_TRUE(sim.WaitForBuffersBack(10000));
    sim.Close();
}

TEST_F(HostInterface, OpenAndCloseRepeatInOneProcess) {
    for (int round = 0; round < 3; ++round) {
        // Without this, the announcement of an earlier round would satisfy the count below.
        sim.ClearMessages();
        sim.Open();
        ASSERT_EQ(sim.Count(256) >= 1, true);
        // Close follows at once, so a buffer still waiting to be handled must be returned by the
        // time Close ends.
        sim.SendStatusUpdate("<Kivo/>");
        sim.Close();
        EXPECT_TRUE(sim.ReadReturned());
        EXPECT_TRUE(sim.KeepAliveReturned());
        EXPECT_EQ(sim.OutstandingBuffers(), 0u) << "round " << round;
    }
}

TEST_F(HostInterface, AnUntakenClosePostDoesNotEndALaterKeepAliveLoop) {
    // Open and Close without any keep-alive loop running.
    sim.Call("Open", nullptr, nullptr);
    sim.Call("Close", nullptr, nullptr);
    sim.Open();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(sim.KeepAliveReturned());
    sim.Close();
    EXPECT_TRUE(sim.KeepAliveReturned());
}

TEST_F(HostInterface, CloseWhileHostThreadsKeepCalling) {
    for (int round = 0; round < 3; ++round) {
        sim.Open();
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < 3; ++i) {
            threads.emplace_back([&] {
                while (!stop) {
                    sim.SendStatusUpdate("<Kivo/>");
                    sim.SendConfigUpdate("<Kivo Delta=\"1\"/>");
                    std::array<uint8_t, 64> in{}, out{};
                    // The module's own ID with code 32 is the one combination of its own messages
                    // that Write does not ignore.
                    PutU32(in.data(), 0x18, 3604480);
                    PutU32(in.data(), 0x20, 32);
                    sim.Call("Write", in.data(), out.data());
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sim.Close();
        // Set only after Close has returned, so calls arrive before, during and after it. The
        // threads use this round's stop by reference and must be joined before it goes out of
        // scope.
        stop = true;
        for (auto& thread : threads) thread.join();
    }
    // Updates that reached an instance came back; those after Close were
    // never taken (the host still owns them).
    for (const auto& problem : sim.Problems()) ADD_FAILURE() << problem;
}

TEST(ModuleFile, ExportsExactlyTheEightEntryPoints) {
    std::string command = std::string("nm -D --defined-only ") + ZZ_MODULE_PATH;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[1024];
    while (fgets(line, sizeof line, pipe)) {
        // Each width is one less than its array, leaving room for the terminating zero. Lines
        // without all three fields are skipped.
        char address[64], type[8], name[900];
        if (std::sscanf(line, "%63s %7s %899s", address, type, name) == 3) names.insert(name);
    }
    pclose(pipe);
    // Comparing whole sets makes an extra export fail as well as a missing one. If nm cannot run,
    // popen still succeeds through the shell, but the set stays empty and fails here.
    EXPECT_EQ(names, (std::set<std::string>{"Close", "IOCTL", "Load", "Open", "Read", "Seek", "Unload", "Write"}));
}

// A library loaded with dlopen must not need text relocations or static TLS
// (the host's loader may refuse it: "cannot allocate memory in static TLS").
TEST(ModuleFile, NeedsNoTextRelocationsOrStaticTls) {
    std::string command = std::string("readelf -dW ") + ZZ_MODULE_PATH;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string dynamic;
    char line[1024];
    while (fgets(line, sizeof line, pipe)) dynamic += line;
    pclose(pipe);
    // Proves that readelf produced a dynamic section; on empty output the two searches below would
    // pass without having checked anything.
    ASSERT_NE(dynamic.find("(SONAME)"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("TEXTREL"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("STATIC_TLS"), std::string::npos) << dynamic;
}

TEST(ModuleFile, IsA32BitX86SharedObject) {
    FILE* file = std::fopen(ZZ_MODULE_PATH, "rb");
    ASSERT_NE(file, nullptr);
    // 20 bytes reach through the identification (16), the type (2) and the machine (2). The fields
    // are little-endian, so offsets 16 and 18 hold their low bytes.
    unsigned char header[20];
    ASSERT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
    std::fclose(file);
    // The literal is split because E is a hex digit and would otherwise be read as part of the \x
    // escape.
    EXPECT_EQ(std::memcmp(header, "\x7f" "ELF", 4), 0);
    EXPECT_EQ(header[4], 1) << "ELFCLASS32";
    EXPECT_EQ(header[16], 3) << "ET_DYN";
    EXPECT_EQ(header[18], 3) << "EM_386";
}

}  // namespace
