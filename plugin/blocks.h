// Layouts of the blocks that the host passes to the exports (32-bit x86,
// little-endian).  Only the named fields are read or written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/host_channel.h"

// The callback is a 4-byte pointer right after twelve bytes that are not read.
struct LoadIn {
    uint8_t reserved00[0x0C];
    HostCallback callback;  // 0x0C
};

// Load fills the named words and bytes and leaves host00, host2C and host3A as the host set them.
// The members add up without padding: six single bytes from 0x34 end at 0x3A, and two more reach
// word3C.
struct LoadOut {
    uint8_t host00[0x08];
    uint32_t moduleId;  // 0x08
    uint32_t word0C;
    uint32_t word10;
    uint32_t word14;
    uint32_t word18;
    uint32_t word1C;
    uint32_t word20;
    uint32_t word24;
    uint32_t word28;
    uint8_t host2C[0x08];
    uint8_t byte34;
    uint8_t byte35;
    uint8_t byte36;
    uint8_t byte37;
    uint8_t byte38;
    uint8_t byte39;
    uint8_t host3A[0x02];
    uint32_t word3C;
};

// Output of Unload, Close and Seek.
struct ResultOut {
    uint8_t reserved00[0x08];
    int32_t result;  // 0x08
};

// A flag of 0 makes Read do nothing beyond setting its result to -1.
struct ReadIn {
    uint8_t reserved00[0x0C];
    uint8_t flag;  // 0x0C
};

struct ReadOut {
    uint8_t reserved00[0x10];
    int32_t result;  // 0x10
};

// The flag works the other way round from ReadIn: only a block with flag 0 is processed. The
// sender decides whether data and length are a document to post or code is looked at.
struct WriteIn {
    uint8_t reserved00[0x0C];
    uint8_t flag;  // 0x0C
    uint8_t reserved0D[0x03];
    uint32_t length;   // 0x10
    const char* data;  // 0x14
    uint32_t sender;   // 0x18
    uint32_t reserved1C;
    uint32_t code;  // 0x20
};

struct WriteOut {
    uint8_t reserved00[0x10];
    int32_t result;       // 0x10
    // Written (as 1) only for a block from another sender; otherwise the host's value stays.
    uint32_t handedOver;  // 0x14
};

// The request picks the operation; data and length are read for request 2 only.
struct IoctlIn {
    uint8_t reserved00[0x08];
    uint32_t request;  // 0x08
    uint8_t reserved0C[0x08];
    uint32_t length;   // 0x14
    const char* data;  // 0x18
};

struct IoctlOut {
    uint8_t reserved00[0x0C];
    int32_t result;   // 0x0C
    // Set to 1 by request 2 and left alone by request 1.
    uint32_t queued;  // 0x10
};

#if defined(__i386__)
// These offsets depend on 4-byte pointers: with 8-byte ones callback would move to 0x10 and
// WriteIn's data to 0x18.
static_assert(offsetof(LoadIn, callback) == 0x0C, "LoadIn layout");
static_assert(offsetof(LoadOut, moduleId) == 0x08, "LoadOut layout");
static_assert(offsetof(LoadOut, word28) == 0x28, "LoadOut layout");
static_assert(offsetof(LoadOut, byte34) == 0x34, "LoadOut layout");
static_assert(offsetof(LoadOut, byte39) == 0x39, "LoadOut layout");
static_assert(offsetof(LoadOut, word3C) == 0x3C, "LoadOut layout");
static_assert(sizeof(LoadOut) == 0x40, "LoadOut layout");
static_assert(offsetof(ResultOut, result) == 0x08, "ResultOut layout");
static_assert(offsetof(ReadIn, flag) == 0x0C, "ReadIn layout");
static_assert(offsetof(ReadOut, result) == 0x10, "ReadOut layout");
static_assert(offsetof(WriteIn, flag) == 0x0C, "WriteIn layout");
static_assert(offsetof(WriteIn, length) == 0x10, "WriteIn layout");
static_assert(offsetof(WriteIn, data) == 0x14, "WriteIn layout");
static_assert(offsetof(WriteIn, sender) == 0x18, "WriteIn layout");
static_assert(offsetof(WriteIn, code) == 0x20, "WriteIn layout");
static_assert(offsetof(WriteOut, result) == 0x10, "WriteOut layout");
static_assert(offsetof(WriteOut, handedOver) == 0x14, "WriteOut layout");
static_assert(offsetof(IoctlIn, request) == 0x08, "IoctlIn layout");
static_assert(offsetof(IoctlIn, length) == 0x14, "IoctlIn layout");
static_assert(offsetof(IoctlIn, data) == 0x18, "IoctlIn layout");
static_assert(offsetof(IoctlOut, result) == 0x0C, "IoctlOut layout");
static_assert(offsetof(IoctlOut, queued) == 0x10, "IoctlOut layout");
#else
#error "The export blocks are laid out for 32-bit x86 only"
#endif
