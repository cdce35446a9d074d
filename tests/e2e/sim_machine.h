// The machine that the end-to-end tests of the simulated chip share: an Intel
// DH55TC board (fake lshw, lspci, cat and uname) with its "hwmconfig.xml"
// entry for a W83627DHG and a 10-second watchdog in "zevuzoze.xml".
#pragma once

#include <string>

#include "tests/support/fake_tools.h"
#include "tests/support/test_util.h"

const char* const kSimBoardLshw =
    "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<list>\n<node id=\"recorder\" class=\"system\">\n"
    " <node id=\"core\" class=\"bus\">\n  <description>Motherboard</description>\n"
    "  <product>DH55TC</product>\n  <vendor>Intel Corporation</vendor>\n </node>\n</node>\n</list>\n";

// The board entry, after one for another board that must not be taken.
const char* const kSimBoardHwmConfig =
    "<?xml version=\"1.0\" ?>\n<HwmConfig>\n"
    " <Motherboard Vendor=\"Supermicro\" Chip=\"40992\">\n"
    "  <Sensor Label=\"Other board\" Id=\"1001\" Conversion=\"1\" Max=\"1\" Min=\"0\"/>\n </Motherboard>\n"
    " <Motherboard Vendor=\"Intel\" Name=\"DH55\" Chip=\"40992\">\n"
    "  <Sensor Label=\"CPU Core\" Id=\"1000\" Conversion=\"1.0\" Max=\"1500\" Min=\"800\"/>\n"
    "  <Sensor Label=\"CPU\" Id=\"2000\" Conversion=\"1\" Max=\"70\" Min=\"65\"/>\n"
    "  <Sensor Label=\"CPU Fan\" Id=\"3000\" Conversion=\"1\" Max=\"0\" Min=\"600\"/>\n"
    " </Motherboard>\n</HwmConfig>\n";

inline void SetUpSimBoard(const TempDir& dir, FakeTools& fakes) {
    fakes.Install("lshw");
    fakes.Answer("lshw", {"-xml"}, kSimBoardLshw);
    fakes.Install("lspci");
    fakes.Answer("lspci", {"-n"}, "");
    fakes.Install("cat");
    fakes.Answer("cat", {"/etc/lsb-release"}, "DISTRIB_DESCRIPTION=\"Ubuntu 12.04.5 LTS\"\n");
    fakes.Install("uname");
    fakes.Answer("uname", {"-m"}, "i686\n");
    dir.Write("hwmconfig.xml", kSimBoardHwmConfig);
    dir.Write("zevuzoze.xml", "<Kivo><Watchdogs><Watchdog Enabled=\"1\" Timeout=\"10\"/></Watchdogs></Kivo>");
}
