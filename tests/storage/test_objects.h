// Minimal concrete controller and unit for the storage tests; the tool
// classes live in raid/, which builds on this layer.
#pragma once

#include <memory>
#include <string>

#include "storage/controller.h"
#include "storage/raid_unit.h"

class StubUnit : public CRaidUnit {
public:
    explicit StubUnit(const std::string& name, const std::string& serial = "", int32_t percent = -1)
        : CRaidUnit(name) {
        SerialNumber = serial;
        Percent = percent;
    }
    int Refresh() override { return 0; }
    bool GetStatusText(std::string& text) override {
        text = Status;
        return false;
    }
};

class StubController : public CController {
public:
    explicit StubController(const std::string& name, int32_t toolKind = kKindTwCli)
        : CController(name) {
        kind = toolKind;
    }
    int Refresh() override { return 0; }
};
