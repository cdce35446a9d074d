// Host drive names and partitions.
#include "core/halvex.h"

#include "storage/disk.h"

void CHalvex::UpdateDrivePartitions() {
    systemInfo.Refresh();
    // The partitions' mount points come with the host drive mapping.
}

void CHalvex::ReportPrepStatusOfDisks() {
    for (auto& disk : disks) SendDiskRecord(disk);
}
