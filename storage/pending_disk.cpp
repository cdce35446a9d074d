// The hot-spare role and the drive-preparation record: not built yet.
// Until then they find nothing: no hot-spare request and no
// drive-preparation record.
#include "storage/disk.h"

void CDisk::SetHotSpare(bool) {}
void CDisk::ReportPrepStatus() {}
