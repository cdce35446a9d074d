// A storcli virtual drive.
#pragma once

#include <memory>
#include <string>

#include "storage/raid_unit.h"

class CLsiUnit : public CRaidUnit {
public:
    explicit CLsiUnit(const std::string& path);
    ~CLsiUnit() override;

    // Re-reads the virtual drive; never adds to the storage pass's changes.
    int Refresh() override;
    // The state, the active operation after a comma unless it is "None",
    // and its progress; alarmed unless the state is optimal ("Optl").
    bool GetStatusText(std::string& text) override;

    // Tests only: the one-time failure message may be logged again.
    static void ForgetOneTimeMessages();

    std::string VdNumber;  // decimal text of the virtual-drive number (1 for /c0/v1)
    std::string State;     // the state as storcli gives it ("Optl" is healthy)
};

// A new virtual drive on its path (/c0/v1).
std::shared_ptr<CLsiUnit> MakeLsiUnit(const std::string& path);
