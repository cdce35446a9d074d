// Periodic passes and the status document: not built yet.
#include "core/halvex.h"

void CHalvex::StoragePass(bool) {}
int CHalvex::DetectToolsAndScan(bool) { return 0; }
void CHalvex::SendStatus() {}
void CHalvex::BuildStorageMessage(int32_t, TiXmlDocument&) {}
void CHalvex::ReadSensorsAndSendStatus() {}
