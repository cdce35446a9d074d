// Drive preparation of a disk: the pure rules behind CDisk's preparation
// operations (storage/disk_prep.cpp).
#pragma once

#include <cstdint>
#include <string>

// PrepStatus of a failed preparation, from the script's output: the first of
// "mount" (-1), "format" (-2) and "partition" (-3) that it contains, else -4.
int32_t PrepFailureStatus(const std::string& output);

// Whether a serial number may be handed to the preparation script: 1 to 64
// letters, digits, '-', '_', '.' or ':', not starting with '-' or '.', so
// that the script can neither take it for an option nor for a path.
bool IsUsablePrepSerial(const std::string& serial);
