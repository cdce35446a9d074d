// A tw_cli unit and its volumes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "storage/raid_unit.h"
#include "storage/tw_volume.h"

class CTwUnit : public CRaidUnit {
public:
    explicit CTwUnit(const std::string& path);
    ~CTwUnit() override;

    // Re-reads the unit and its volumes; returns the volume merge's changes.
    int Refresh() override;
    bool GetStatusText(std::string& text) override;

    // Merges the volumes just read into the unit's list (paired by name
    // prefix; a listed volume keeps its own values) and returns the changes.
    static int MergeVolumes(const std::vector<std::shared_ptr<CTwVolume>>& read,
                            std::vector<std::shared_ptr<CTwVolume>>& listed);

    std::vector<std::shared_ptr<CTwVolume>> volumes;
};

// A new unit on its path (/c0/u0).
std::shared_ptr<CTwUnit> MakeTwUnit(const std::string& path);
