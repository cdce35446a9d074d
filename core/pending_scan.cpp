// Disk discovery, rescans and SMART refresh: not built yet.
#include "core/halvex.h"

int CHalvex::ScanDisks(bool) { return 0; }
int CHalvex::CollectRaidDisks(std::vector<std::shared_ptr<CDisk>>&) { return 0; }
int CHalvex::ScanSmartctlDevices(std::vector<std::shared_ptr<CDisk>>&, bool) { return 0; }
void CHalvex::MatchPartitionRecords() {}
void CHalvex::RefreshSmart() {}
void CHalvex::LoadSmartConfig(const TiXmlElement*) {}
