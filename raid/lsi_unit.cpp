#include "raid/lsi_unit.h"

CLsiUnit::CLsiUnit(const std::string& path) : CRaidUnit(path) {}

CLsiUnit::~CLsiUnit() = default;

int CLsiUnit::Refresh() {
    // The storcli query is not built yet: nothing is read.
    return 0;
}

bool CLsiUnit::GetStatusText(std::string& text) {
    // Placeholder until the storcli status rules are built.
    text = State;
    return false;
}

std::shared_ptr<CLsiUnit> MakeLsiUnit(const std::string& path) {
    return std::make_shared<CLsiUnit>(path);
}
