// Host drive names and partitions.
#include "core/halvex.h"

void CHalvex::UpdateDrivePartitions() {
    systemInfo.Refresh();
    // The partitions' mount points come with the host drive mapping.
}
