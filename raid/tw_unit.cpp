#include "raid/tw_unit.h"

#include "storage/merge.h"

CTwUnit::CTwUnit(const std::string& path) : CRaidUnit(path) {}

CTwUnit::~CTwUnit() = default;

int CTwUnit::Refresh() {
    // The tw_cli query is not built yet: nothing is read.
    return 0;
}

bool CTwUnit::GetStatusText(std::string& text) {
    // Placeholder until the tw_cli status rules are built.
    text = Status;
    return false;
}

int CTwUnit::MergeVolumes(const std::vector<std::shared_ptr<CTwVolume>>& read,
                          std::vector<std::shared_ptr<CTwVolume>>& listed) {
    return MergeInventory(read, listed, MatchesNamePrefix,
                          [](CTwVolume&, const CTwVolume&) {});
}

std::shared_ptr<CTwUnit> MakeTwUnit(const std::string& path) {
    return std::make_shared<CTwUnit>(path);
}
