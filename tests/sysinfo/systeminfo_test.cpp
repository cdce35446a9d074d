// The system-information record: gathering through the command runner (with
// fake lshw, cat, uname and lspci in the working directory), its SystemInfo
// element and its failures.
#include <gtest/gtest.h>

#include <cstdlib>

#include <tinyxml.h>

#include "exec/command.h"
#include "plugin/xml_util.h"
#include "sysinfo/systeminfo.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

// Expected when lshw itself fails: a nonzero exit status, an end by a signal, or no program to
// start. Whole texts are compared, so rewording a message in the module breaks these tests.
const char kLshwFailed[] = "Error executing lshw while updating system information";
// Expected when lshw ends with status 0 but its output does not parse as XML. Empty output belongs
// here, not to the execution failures.
const char kLshwNoXml[] = "Failed to retrieve system information XML from lshw.";
// The message ends with the path that was read, here the default one. ReleaseFileIsAParameter
// expects the same wording with its own path.
const char kCatFailed[] = "Error reading /etc/lsb-release";

// The element belongs to the local document and is freed with it, so the text has to be made
// before returning. The null check is an EXPECT because ASSERT needs a void function; a null
// element then gives an empty string, and the caller's comparison fails as well.
std::string Xml(const CSystemInfo& info) {
    TiXmlDocument document;
    TiXmlElement* element = info.ToXml(document);
    EXPECT_NE(element, nullptr);
    return element ? PrintCompact(*element) : std::string();
}

// Builds the expected text by joining strings, not with TinyXML, so element order, attribute order
// and spacing are checked independently of the printer. Values go in without XML escaping: one
// that holds an ampersand or a double quote would have to be passed already escaped.
std::string SystemInfoXml(const std::string& vendor, const std::string& model,
                          const std::string& biosVendor, const std::string& biosVersion,
                          const std::string& memory, const std::vector<std::string>& processors,
                          const std::string& os) {
    // Left empty by an empty list, which selects the self-closing Processors form below. One name
    // "A" gives a Processors element around a single Processor whose Name is "A".
    std::string processorXml;
    for (const std::string& p : processors) processorXml += "<Processor Name=\"" + p + "\" />";
    return "<SystemInfo><Motherboard Vendor=\"" + vendor + "\" Model=\"" + model + "\" />" +
           "<BIOS Vendor=\"" + biosVendor + "\" Version=\"" + biosVersion + "\" />" +
           "<Memory Size=\"" + memory + "\" />" +
           (processorXml.empty() ? "<Processors />" : "<Processors>" + processorXml + "</Processors>") +
           "<OperatingSystem Name=\"" + os + "\" /></SystemInfo>";
}

// Three tools feed this record: lshw gives the hardware fields, the release file the system's
// name, and uname the word-size suffix at its end.
const std::string kServerXml =
    SystemInfoXml("Supermicro", "X9DRD-iF/LF", "American Megatrends Inc.", "3.2a", "30064771072",
                  {"Intel(R) Xeon(R) CPU E5-2620 v2 @ 2.10GHz"}, "Ubuntu 18.04.5 LTS 64-bit");

// Serials of the server fixture's disks on SCSI hosts 0, 2, 3 and 6.
const char kSda[] = "BTWL3405084Y120LGN";
const char kSdb[] = "WD-WCC4E5HT7RLK";
const char kSdc[] = "Z3027QJL";
const char kSdd[] = "4C530001230511115073";

// A record that was never refreshed still writes all five child elements, with empty values. Its
// memory size is empty, unlike the "0" that the virtual machine's listing gives after a reading.
TEST(SystemInfoXml, EmptyRecord) {
    CSystemInfo info;
    EXPECT_EQ(Xml(info), "<SystemInfo><Motherboard Vendor=\"\" Model=\"\" /><BIOS Vendor=\"\" Version=\"\" />"
                         "<Memory Size=\"\" /><Processors /><OperatingSystem Name=\"\" /></SystemInfo>");
    EXPECT_TRUE(info.Processors().empty());
    EXPECT_TRUE(info.PartitionEntries().empty());
    // An unknown serial gives -1, which cannot be mistaken for a bay, as the bays expected in
    // these tests start at 1.
    EXPECT_EQ(info.SlotOf("anything"), -1);
    // An unknown device reads as not removable, so false alone does not tell whether the device
    // was seen.
    EXPECT_FALSE(info.IsRemovable("/dev/sda"));
}

TEST(SystemInfoXml, AppendedAsLastChild) {
    TiXmlDocument document;
    TiXmlElement* root = AddElement(document, "Kivo");
    ASSERT_NE(root, nullptr);
    AddElement(*root, "Storage");
    CSystemInfo info;
    TiXmlElement* element = info.ToXml(*root);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(root->LastChild(), element);
    // Set through the returned pointer after the insertion. The attribute shows up when the root
    // is printed, so ToXml() returns the node inside the tree and not a detached copy.
    element->SetAttribute("ID", 3604480);
    EXPECT_EQ(PrintCompact(*root),
              "<Kivo><Storage /><SystemInfo ID=\"3604480\"><Motherboard Vendor=\"\" Model=\"\" />"
              "<BIOS Vendor=\"\" Version=\"\" /><Memory Size=\"\" /><Processors />"
              "<OperatingSystem Name=\"\" /></SystemInfo></Kivo>");
}

// Every tool the record runs is a fake in the working directory.
class SystemInfoRefresh : public ::testing::Test {
protected:
    // A skip in SetUp() also keeps the test body from running. The tools are installed without
    // answers, and a fake called with arguments it has no answer for prints a marker and exits
    // with 1, so each test prepares the calls it expects.
    void SetUp() override {
        if (!FakeTools::Available()) GTEST_SKIP() << "the fake tool program is not built";
        for (const char* tool : {"lshw", "cat", "uname", "lspci"}) fakes_.Install(tool);
    }

    // Answers the exact argument list -xml from a fixture folder. A later call replaces the
    // earlier answer, which lets a test run Server() first and then change only the listing.
    void Lshw(const std::string& scenario) {
        fakes_.AnswerFile("lshw", {"-xml"}, "lshw/" + scenario + "/xml.xml");
    }
    void Release(const std::string& scenario) {
        fakes_.AnswerFile("cat", {"/etc/lsb-release"}, "lsb-release/" + scenario + "/lsb-release");
    }
    // Adds the line feed that the real uname prints. The expected names hold no trace of it, so
    // the record has to cope with it when it chooses between 32-bit and 64-bit.
    void Uname(const std::string& machine) { fakes_.Answer("uname", {"-m"}, machine + "\n"); }
    void Lspci(const std::string& scenario) {
        fakes_.AnswerFile("lspci", {"-n"}, "lspci/" + scenario + "/n.txt");
    }
    // The good baseline with all four tools answered. Tests that vary one tool set their own
    // answer after this call, since the other order would overwrite it.
    void Server() {
        Lshw("server-dual-socket");
        Release("ubuntu-18.04");
        Uname("x86_64");
        Lspci("intel-ahci");
    }
    std::vector<std::string> Logs() const { return host_.Logs(); }

    // Declared before fakes_, whose initializer uses its path. Members are destroyed in reverse
    // order, so the fakes go before their folder does.
    TempDir temp_;
    HostCapture host_;
    FakeTools fakes_{temp_.path()};
};

TEST_F(SystemInfoRefresh, Machines) {
    struct Case {
        const char* lshw;
        const char* release;
        const char* machine;
        std::string xml;
    };
    // The second and last rows share one hardware listing but differ in uname: i686 gives 32-bit
    // and x86_64 gives 64-bit, so the suffix follows uname and not the listing. The virtual
    // machine row shows what missing data becomes: empty board texts and a memory size of "0".
    const std::vector<Case> cases = {
        {"server-dual-socket", "ubuntu-18.04", "x86_64", kServerXml},
        {"atom-32bit", "ubuntu-12.04", "i686",
         SystemInfoXml("Intel Corporation", "D525MW", "Intel Corp.", "MWPNT10N.86A.0132.2013.0726.1534",
                       "2147483648", {"Intel(R) Atom(TM) CPU D525 @ 1.80GHz"}, "Ubuntu 12.04.5 LTS 32-bit")},
        {"vm-no-list", "unquoted-last-line", "x86_64",
         SystemInfoXml("", "", "SeaBIOS", "1.16.2-debian-1.16.2-1", "0", {"QEMU Virtual CPU version 2.5+"},
                       "Debian GNU/Linux 12 (bookworm) 64-bit")},
        {"atom-32bit", "ubuntu-8.04", "x86_64",
         SystemInfoXml("Intel Corporation", "D525MW", "Intel Corp.", "MWPNT10N.86A.0132.2013.0726.1534",
                       "2147483648", {"Intel(R) Atom(TM) CPU D525 @ 1.80GHz"}, "Ubuntu 8.04.4 LTS 64-bit")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lshw);
        Lshw(c.lshw);
        Release(c.release);
        Uname(c.machine);
        Lspci("intel-ahci");
        // A new record for each row, because a reused one would carry map entries over from the
        // row before.
        CSystemInfo info;
        info.Refresh();
        EXPECT_EQ(Xml(info), c.xml);
        // The streamed part is evaluated only when the check fails, so front() is not reached on
        // an empty list.
        EXPECT_TRUE(Logs().empty()) << Logs().front();
    }
    // The tools with their exact command lines.
    EXPECT_EQ(fakes_.CallCount("lshw", {"-xml"}), 4);
    // The call log is not cleared between rows, so each count is the sum of one run per Refresh()
    // over four rows. Adding a row means raising these numbers.
    EXPECT_EQ(fakes_.CallCount("cat", {"/etc/lsb-release"}), 4);
    EXPECT_EQ(fakes_.CallCount("uname", {"-m"}), 4);
    EXPECT_EQ(fakes_.CallCount("lspci", {"-n"}), 4);
}

TEST_F(SystemInfoRefresh, ServerRecord) {
    Server();
    CSystemInfo info;
    info.Refresh();
    EXPECT_EQ(info.BoardVendor(), "Supermicro");
    EXPECT_EQ(info.BoardModel(), "X9DRD-iF/LF");
    // ASSERT, because the lines below index into the list and must not run if it is shorter.
    ASSERT_EQ(info.PartitionEntries().size(), 4u);
    EXPECT_EQ(info.PartitionEntries()[0].serial, kSda);
    EXPECT_TRUE(info.PartitionEntries()[0].systemDisk);
    // The mount point ends in a folder named after the disk's serial, with a closing slash.
    EXPECT_EQ(info.PartitionEntries()[1].mountPoint, "/mnt/kivo/WD-WCC4E5HT7RLK/");
    EXPECT_EQ(info.RemovableByDevice(),
              (std::map<std::string, bool>{{"/dev/sda", false}, {"/dev/sdb", false}, {"/dev/sdd", true}}));
    EXPECT_TRUE(info.IsRemovable("/dev/sdd"));
    EXPECT_FALSE(info.IsRemovable("/dev/sda"));
    // This device is not among the three in the map, so it gets the same false as a known fixed
    // disk.
    EXPECT_FALSE(info.IsRemovable("/dev/sr0"));
}

TEST_F(SystemInfoRefresh, BaySlotsByController) {
    struct Case {
        const char* name;
        FakeStep lspci;
        std::map<std::string, int> slots;
    };
    // Bays are counted in order and gaps between hosts are closed: hosts 0, 2, 3 and 6 give 1, 2,
    // 3 and 4. Host 2 is therefore bay 2 and not 3.
    const std::map<std::string, int> running = {{kSda, 1}, {kSdb, 2}, {kSdc, 3}, {kSdd, 4}};
    // Only the second row leaves the running count. There the gaps between hosts stay: hosts 0, 2
    // and 3 give 5, 7 and 8, which is host plus 5, while host 6 gives 1. The last row prints the
    // same chip's id but exits with 1, so the output of a failed lspci must not be used.
    const std::vector<Case> cases = {
        {"Intel AHCI", {ReadFile(TestDataPath("lspci/intel-ahci/n.txt"))}, running},
        {"Marvell 88SE9230", {ReadFile(TestDataPath("lspci/marvell-9230/n.txt"))},
         {{kSda, 5}, {kSdb, 7}, {kSdc, 8}, {kSdd, 1}}},
        {"other Marvell chip", {ReadFile(TestDataPath("lspci/marvell-9235/n.txt"))}, running},
        {"lspci fails with the id in its text", {"01:00.0 0106: 1b4b:9230 (rev 11)\n", 1}, running},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server();
        // Has to follow Server(), which gives lspci its default answer for the same arguments.
        fakes_.Answer("lspci", {"-n"}, c.lspci);
        CSystemInfo info;
        info.Refresh();
        EXPECT_EQ(info.SlotBySerial(), c.slots);
        // Holds for the failing row too: a failed lspci falls back to the running count without a
        // log entry.
        EXPECT_TRUE(Logs().empty());
    }
}

TEST_F(SystemInfoRefresh, BaySlotsWithoutLspci) {
    Server();
    fakes_.Remove("lspci");
    // Found on PATH otherwise.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Points PATH at a folder that was not created, so a real lspci cannot step in, while the
    // remaining fakes are still found in the working directory. The old value was copied into a
    // string first, because setenv may invalidate the text getenv returned.
    setenv("PATH", (temp_.path() + "/nothing").c_str(), 1);
    CSystemInfo info;
    info.Refresh();
    // Put back before the checks, so a failed expectation cannot leave later tests with the wrong
    // PATH.
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(info.SlotOf(kSdd), 4);
    EXPECT_EQ(info.SlotOf(kSda), 1);
}

TEST_F(SystemInfoRefresh, SecondRefreshRebuildsListsAndKeepsMapEntries) {
    Server();
    // Each Refresh() runs lshw once and so takes the next step: the same server listing twice,
    // then the virtual machine's.
    fakes_.AnswerSequence("lshw", {"-xml"},
                          {{ReadFile(TestDataPath("lshw/server-dual-socket/xml.xml"))},
                           {ReadFile(TestDataPath("lshw/server-dual-socket/xml.xml"))},
                           {ReadFile(TestDataPath("lshw/vm-no-list/xml.xml"))}});
    CSystemInfo info;
    info.Refresh();
    info.Refresh();
    // One processor and one word-size suffix after two readings.
    EXPECT_EQ(Xml(info), kServerXml);
    // Still four after two readings; appending to the old list would give eight.
    EXPECT_EQ(info.PartitionEntries().size(), 4u);

    // A different listing: the lists are rebuilt, the fields replaced (the
    // empty board texts too), the map entries kept and overwritten.
    info.Refresh();
    // The system name stays as it was, because only the lshw answer changed and the release file
    // is read again with the same content.
    EXPECT_EQ(Xml(info), SystemInfoXml("", "", "SeaBIOS", "1.16.2-debian-1.16.2-1", "0",
                                       {"QEMU Virtual CPU version 2.5+"}, "Ubuntu 18.04.5 LTS 64-bit"));
    ASSERT_EQ(info.PartitionEntries().size(), 2u);
    EXPECT_EQ(info.PartitionEntries()[1].mountPoint, "/");
    // The three server devices remain although the new listing lacks them, and /dev/vda joins
    // them, which makes four. An entry here does not prove that the device is still present.
    EXPECT_EQ(info.RemovableByDevice(),
              (std::map<std::string, bool>{
                  {"/dev/sda", false}, {"/dev/sdb", false}, {"/dev/sdd", true}, {"/dev/vda", false}}));
    // The slot also outlives its disk: the serial is gone from the listing, but its bay from the
    // earlier readings is kept.
    EXPECT_EQ(info.SlotOf(kSdd), 4);
    EXPECT_TRUE(Logs().empty());
}

TEST_F(SystemInfoRefresh, LshwFailures) {
    struct Case {
        const char* name;
        FakeStep lshw;
        const char* log;
        int level;
    };
    // FakeStep lists output, exit status, error text and signal, so the second row is an end by
    // signal 9. The first row prints a complete, valid listing with status 1: the status decides
    // before the text is looked at. The last row shows that a line of text ahead of valid XML is
    // enough to reject it.
    const std::vector<Case> cases = {
        {"exit status 1", {ReadFile(TestDataPath("lshw/server-dual-socket/xml.xml")), 1}, kLshwFailed, 75},
        {"killed", {"", 0, "", 9}, kLshwFailed, 75},
        {"truncated", {ReadFile(TestDataPath("lshw/truncated/xml.xml"))}, kLshwNoXml, 50},
        {"binary", {ReadFile(TestDataPath("lshw/binary/xml.xml"))}, kLshwNoXml, 50},
        {"garbage", {ReadFile(TestDataPath("lshw/garbage/xml.xml"))}, kLshwNoXml, 50},
        {"empty", {""}, kLshwNoXml, 50},
        {"XML with a leading warning",
         {"WARNING: output may be incomplete or inaccurate, you should run this program as super-user.\n" +
          ReadFile(TestDataPath("lshw/server-dual-socket/xml.xml"))},
         kLshwNoXml, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server();
        // The first reading succeeds, so that the failing one has earlier values to keep.
        CSystemInfo info;
        info.Refresh();
        // Drops what the good reading logged, and the next line its lspci call, so the checks
        // below see the failing reading alone.
        host_.Clear();
        fakes_.ClearCalls("lspci");

        // A failing reading keeps what lshw gave before, empties the lists
        // and still reads the operating system.
        fakes_.Answer("lshw", {"-xml"}, c.lshw);
        info.Refresh();
        EXPECT_EQ(host_.Logs(c.level), std::vector<std::string>{c.log});
        // Together with the line above this means one entry in total, at the expected level and
        // none at another.
        EXPECT_EQ(Logs().size(), 1u);
        // Board, BIOS and memory keep their old values while the processor list is empty, so after
        // a failure the record mixes old fields with cleared lists.
        EXPECT_EQ(Xml(info), SystemInfoXml("Supermicro", "X9DRD-iF/LF", "American Megatrends Inc.", "3.2a",
                                           "30064771072", {}, "Ubuntu 18.04.5 LTS 64-bit"));
        EXPECT_TRUE(info.PartitionEntries().empty());
        // The map of slots survives the failure that emptied the partition list.
        EXPECT_EQ(info.SlotOf(kSdb), 2);
        // Without a usable listing there are no disks to place in bays, so lspci is not started.
        EXPECT_TRUE(fakes_.Calls("lspci").empty());
        host_.Clear();
    }
}

TEST_F(SystemInfoRefresh, LshwMissing) {
    // lspci gets no answer in this test because the record does not reach it when lshw fails.
    Release("ubuntu-18.04");
    Uname("x86_64");
    fakes_.Remove("lshw");
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Removing the fake is not enough, since a real lshw on PATH would be found next.
    setenv("PATH", (temp_.path() + "/nothing").c_str(), 1);
    CSystemInfo info;
    info.Refresh();
    setenv("PATH", path.c_str(), 1);
    // A missing program is logged with the same text and level as one that exits with an error.
    EXPECT_EQ(host_.Logs(75), std::vector<std::string>{kLshwFailed});
    EXPECT_EQ(Xml(info), SystemInfoXml("", "", "", "", "", {}, "Ubuntu 18.04.5 LTS 64-bit"));
}

// A well-formed listing without a core node is no error. The hardware fields stay empty, nothing
// is logged, lspci is not run, and the system name is still read.
TEST_F(SystemInfoRefresh, NoCoreNode) {
    Server();
    Lshw("no-core");
    CSystemInfo info;
    info.Refresh();
    EXPECT_TRUE(Logs().empty());
    EXPECT_EQ(Xml(info), SystemInfoXml("", "", "", "", "", {}, "Ubuntu 18.04.5 LTS 64-bit"));
    EXPECT_TRUE(info.PartitionEntries().empty());
    EXPECT_TRUE(info.RemovableByDevice().empty());
    EXPECT_TRUE(fakes_.Calls("lspci").empty());
}

TEST_F(SystemInfoRefresh, OperatingSystemName) {
    // A listing that names the operating system itself. Its product text is then the source of the
    // name, so cat is not called, but uname still adds the suffix.
    const std::string osNode =
        "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<node id=\"box\" class=\"system\">\n"
        " <node id=\"core\" class=\"bus\"><description>Motherboard</description>\n"
        "  <node id=\"os\" class=\"system\"><description>operating system</description>"
        "<product>Ubuntu 8.04.4 LTS</product></node>\n"
        " </node>\n</node>\n";
    struct Case {
        const char* name;
        std::string lshw;
        FakeStep cat;
        FakeStep uname;
        std::string os;
        std::vector<std::string> errors;
        int catCalls;
        // Zero in the rows that find no name: uname is asked only once there is a name to add a
        // suffix to.
        int unameCalls;
    };
    const std::string ubuntu = ReadFile(TestDataPath("lsb-release/ubuntu-8.04/lsb-release"));
    // Only a failing cat is logged. A release file without a usable description gives an empty
    // name silently, and a failing uname leaves the name without a suffix, even though it printed
    // x86_64.
    const std::vector<Case> cases = {
        {"from the release file", "server-dual-socket", {ubuntu}, {"x86_64\n"}, "Ubuntu 8.04.4 LTS 64-bit", {}, 1, 1},
        {"32-bit machine", "server-dual-socket", {ubuntu}, {"i686\n"}, "Ubuntu 8.04.4 LTS 32-bit", {}, 1, 1},
        {"from lshw: release file not read", osNode, {ubuntu}, {"x86_64\n"}, "Ubuntu 8.04.4 LTS 64-bit", {}, 0, 1},
        {"cat fails", "server-dual-socket", {"cat: /etc/lsb-release: No such file or directory\n", 1},
         {"x86_64\n"}, "", {kCatFailed}, 1, 0},
        {"no description", "server-dual-socket", {ReadFile(TestDataPath("lsb-release/no-description/lsb-release"))},
         {"x86_64\n"}, "", {}, 1, 0},
        {"unclosed quote", "server-dual-socket", {ReadFile(TestDataPath("lsb-release/unclosed-quote/lsb-release"))},
         {"x86_64\n"}, "", {}, 1, 0},
        {"uname fails", "server-dual-socket", {ubuntu}, {"x86_64\n", 2}, "Ubuntu 8.04.4 LTS", {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server();
        // The lshw field holds either a scenario name or the XML itself. A less-than sign tells
        // them apart, so a scenario name must not contain one.
        if (c.lshw.find('<') == std::string::npos) {
            Lshw(c.lshw);
        } else {
            fakes_.Answer("lshw", {"-xml"}, c.lshw);
        }
        fakes_.Answer("cat", {"/etc/lsb-release"}, c.cat);
        fakes_.Answer("uname", {"-m"}, c.uname);
        // The fakes are shared by all rows, so the call logs are emptied to make the counts below
        // belong to this row.
        fakes_.ClearCalls("cat");
        fakes_.ClearCalls("uname");
        CSystemInfo info;
        info.Refresh();
        EXPECT_EQ(info.OperatingSystemName(), c.os);
        EXPECT_EQ(Logs(), c.errors);
        // Equal to the unfiltered list above, so each expected entry has level 75.
        EXPECT_EQ(host_.Logs(75), c.errors);
        EXPECT_EQ(static_cast<int>(fakes_.Calls("cat").size()), c.catCalls);
        EXPECT_EQ(static_cast<int>(fakes_.Calls("uname").size()), c.unameCalls);
        host_.Clear();
    }
}

TEST_F(SystemInfoRefresh, ReleaseFileIsAParameter) {
    Server();
    fakes_.Remove("cat");  // the real cat reads the fixture
    const std::string path = TestDataPath("lsb-release/unquoted-then-quoted/lsb-release");
    CSystemInfo info(path);
    info.Refresh();
    EXPECT_EQ(info.OperatingSystemName(), "Mandriva Linux 2011.0 64-bit");

    // The error message has to name the path given to the constructor, not the default one.
    CSystemInfo missing(temp_.path() + "/no-such-release");
    missing.Refresh();
    EXPECT_EQ(missing.OperatingSystemName(), "");
    // The list covers both records, so the first one logged nothing at this level.
    EXPECT_EQ(host_.Logs(75), std::vector<std::string>{"Error reading " + temp_.path() + "/no-such-release"});
}

// The real lshw of this machine, through the real command runner.
TEST(SystemInfoRealMachine, LshwGivesWellFormedElement) {
    TempDir temp;
    HostCapture host;
    if (FindInPath("lshw").empty()) GTEST_SKIP() << "lshw is not installed";
    std::string output;
    CCommand command;
    // A trial run with the arguments the record uses, so a machine where lshw is refused skips
    // instead of failing. The nullptr ends the argument list.
    int status = command.Run(output, "lshw", "-xml", nullptr);
    if (status != 0) GTEST_SKIP() << "lshw -xml was refused (exit status " << status << ")";
    LshwReading reading;
    // Parsed directly first, so that output the parser rejects is reported with the parser's own
    // reason.
    ASSERT_TRUE(ParseLshwXml(output, reading)) << reading.error;

    CSystemInfo info;
    info.Refresh();
    // Only the two lshw messages are ruled out; another tool may fail on this machine without
    // failing the test.
    EXPECT_FALSE(host.HasLog(kLshwFailed));
    EXPECT_FALSE(host.HasLog(kLshwNoXml));

    TiXmlDocument document;
    TiXmlElement* element = info.ToXml(document);
    ASSERT_NE(element, nullptr);
    TiXmlDocument reparsed;
    std::string text = PrintCompact(document);
    // Printing and parsing again checks the escaping of whatever texts this machine's hardware
    // reports, which no fixed expected string could cover.
    ASSERT_TRUE(ParseXml(reparsed, text.data(), text.size())) << text;
    const TiXmlElement* root = reparsed.RootElement();
    EXPECT_EQ(root->ValueStr(), "SystemInfo");
    std::vector<std::string> children;
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        children.push_back(child->ValueStr());
    }
    EXPECT_EQ(children, (std::vector<std::string>{"Motherboard", "BIOS", "Memory", "Processors", "OperatingSystem"}));
    // Attribute() gives null only when the attribute is absent, so an empty vendor passes.
    EXPECT_NE(root->FirstChildElement("Motherboard")->Attribute("Vendor"), nullptr);
    EXPECT_NE(root->FirstChildElement("Memory")->Attribute("Size"), nullptr);
    // Zero or one name: the dual-socket fixture also gives a single processor entry.
    EXPECT_LE(info.Processors().size(), 1u);
}

}  // namespace
