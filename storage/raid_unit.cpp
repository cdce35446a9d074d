#include "storage/raid_unit.h"

#include <tinyxml.h>

CRaidUnit::~CRaidUnit() = default;

bool CRaidUnit::IsSameUnit(const CRaidUnit& listed, const CRaidUnit& fresh) {
    // An empty serial is a prefix of every serial: without this test every
    // unit whose own refresh failed would pair with the first unit listed.
    if (!fresh.SerialNumber.empty() &&
        listed.SerialNumber.compare(0, fresh.SerialNumber.size(), fresh.SerialNumber) == 0)
        return true;
    return listed.Name == fresh.Name;
}
