// Host drive names, drive preparation, self-tests, hot spares, the daily
// report and RAID discovery: not built yet.
#include "core/halvex.h"

void CHalvex::MatchPartitionRecords() {}
std::string CHalvex::ResolveDeviceName(const std::string&) { return std::string(); }
void CHalvex::DecodeServerModel(const char*) {}
void CHalvex::MapDrivesToDisks() {}
bool CHalvex::StartDrivePrep(const char*) { return false; }
void CHalvex::StartSelfTest(int32_t, const std::string&) {}
void CHalvex::AbortStalledSelfTests() {}
void CHalvex::UpdateSelfTests() {}
void CHalvex::CheckSelfTestSchedule() {}
void CHalvex::SetHotSpareByName(const std::string&, bool) {}
int CHalvex::CountHotSpares() { return 0; }
void CHalvex::DailySmartReport() {}
