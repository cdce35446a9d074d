// Drive queries of the RAID tools and the hot-spare role: not built yet.
// Until then they find nothing: no tw_cli details (the record is dropped),
// storcli details that keep the record as the real reading does, no SMART
// page, no temperature, no hot-spare request and no drive-preparation
// record.
#include "storage/disk.h"

int CDisk::ReadTwDriveDetails() { return 1; }
int CDisk::ReadStorcliDriveInfo() { return 0; }
bool CDisk::ReadStorcliSmartData() { return false; }
void CDisk::ReadStorcliTemperature() {}
void CDisk::SetHotSpare(bool) {}
void CDisk::ReportPrepStatus() {}
