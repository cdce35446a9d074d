// Hot-spare requests of the host and the count of hot spares.
#include <memory>
#include <string>

#include "core/halvex.h"
#include "storage/disk.h"

// The host names a disk by the Name it was given in the configuration
// document, so only that disk is concerned: /c0/p1 must not reach /c0/p10.
void CHalvex::SetHotSpareByName(const std::string& text, bool hotspare) {
    if (text.empty()) return;
    for (const auto& disk : disks) {
        if (disk && disk->Name == text) disk->SetHotSpare(!hotspare);
    }
}

int CHalvex::CountHotSpares() {
    int count = 0;
    for (const auto& disk : disks) {
        if (disk && disk->Hotspare) ++count;
    }
    return count;
}
