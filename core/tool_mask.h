// The bits of the tool mask: one per external tool found at start-up.
#pragma once

#include <cstdint>

constexpr uint32_t kToolSmartctl = 0x01;
constexpr uint32_t kToolTwCli = 0x02;
constexpr uint32_t kToolUdisks = 0x04;
constexpr uint32_t kToolSdparm = 0x08;
constexpr uint32_t kToolStorcli = 0x10;
constexpr uint32_t kToolSelfTest = 0x20;
