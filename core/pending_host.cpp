// Applying the host's documents: not built yet (received, queued and handed
// back only).
#include "core/halvex.h"

void CHalvex::HandleConfigUpdate(const char*, uint32_t) {}
void CHalvex::ApplyHostConfiguration(const TiXmlElement*) {}
void CHalvex::SetThresholdByName(const std::string&, int32_t, int32_t, int32_t, bool) {}
void CHalvex::ReadHostDriveList(const TiXmlElement*) {}
void CHalvex::ReadServerModel(const TiXmlElement*) {}
void CHalvex::HandleStatusUpdate(const char*, uint32_t) {}
