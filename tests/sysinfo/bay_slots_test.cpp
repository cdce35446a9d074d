// Bay slots from the SCSI host numbers, decided by the PCI listing.
#include <gtest/gtest.h>

#include "sysinfo/lspci_parse.h"
#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

namespace {

TEST(LspciParse, Marvell9230InListing) {
    struct Case {
        const char* scenario;
        bool marvell;
    };
    for (const Case& c : std::vector<Case>{{"intel-ahci", false}, {"marvell-9230", true}, {"marvell-9235", false}}) {
        SCOPED_TRACE(c.scenario);
        std::string text = ReadFile(TestDataPath(std::string("lspci/") + c.scenario + "/n.txt"));
        // A missing fixture reads as empty, which is also "not in the listing", so the rows that
        // expect false would pass without it.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(HasMarvell9230(text), c.marvell);
    }
    EXPECT_FALSE(HasMarvell9230(""));
    // An id that is one digit short must not match.
    EXPECT_FALSE(HasMarvell9230("1b4b:923"));
}

TEST(BaySlots, LayoutTable) {
    using Hosts = std::map<int, std::string>;
    using Slots = std::map<std::string, int>;
    // Maps a SCSI host number to a disk serial, and the expected result maps the serial to its
    // slot.
    struct Case {
        const char* name;
        Hosts hosts;
        bool marvell;
        Slots slots;
    };
    // Without the Marvell controller, slots count up from 1 in host order and gaps do not matter:
    // hosts 3, 7, 12 give 1, 2, 3. With it, the slot follows from the host number itself: hosts 0
    // to 4 get host + 5, hosts 6, 7 and 10 get host - 5, and host 5 gets none. Hosts 0 and 10 thus
    // both stand for slot 5.
    const std::vector<Case> cases = {
        {"running numbers in host order", {{0, "A"}, {2, "B"}, {3, "C"}}, false, {{"A", 1}, {"B", 2}, {"C", 3}}},
        {"running numbers skip nothing", {{3, "C"}, {7, "D"}, {12, "E"}}, false, {{"C", 1}, {"D", 2}, {"E", 3}}},
        {"Marvell: hosts 6, 7 first, host 5 none",
         {{0, "A"}, {1, "B"}, {5, "X"}, {6, "C"}, {7, "D"}},
         true,
         {{"A", 5}, {"B", 6}, {"C", 1}, {"D", 2}}},
        {"Marvell: hosts 0-4 are slots 5-9",
         {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}, {4, "E"}},
         true,
         {{"A", 5}, {"B", 6}, {"C", 7}, {"D", 8}, {"E", 9}}},
        {"Marvell: host 10", {{10, "K"}}, true, {{"K", 5}}},
        // The same serial on two hosts keeps the slot of the higher host.
        {"serial on two hosts", {{0, "A"}, {4, "A"}}, false, {{"A", 2}}},
        {"no disks", {}, true, {}},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure, as the compared maps alone do not tell which row it
        // was.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AssignBaySlots(c.hosts, c.marvell), c.slots);
    }
}

}  // namespace
