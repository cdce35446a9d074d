// Tool detection and version probes: not built yet.
#include "core/halvex.h"

int CHalvex::DetectTools() { return 0; }
bool CHalvex::GetTwCliVersion(std::string&) { return false; }
void CHalvex::UpdateTwCliVersion() {}
bool CHalvex::GetStorcliVersion(std::string&) { return false; }
void CHalvex::UpdateStorcliVersion() {}
void CHalvex::UpdateSelfTestToolVersion() {}
void CHalvex::UpdateSmartctlVersion() {}
