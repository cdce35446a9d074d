/*
 * Supplies the match and update rules with which MergeInventory pairs disks and controllers, and a
 * separate prefix rule for volumes.
 */
#include "storage/merge.h"

namespace {

// An empty prefix fits every text; a text shorter than the prefix never fits, as compare then sees
// unequal lengths.
bool BeginsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

int MergeDiskInventory(const std::vector<std::shared_ptr<CDisk>>& fresh,
                       std::vector<std::shared_ptr<CDisk>>& known) {
    return MergeInventory(fresh, known, CDisk::Matches, CDisk::Update);
}

int MergeControllerInventory(const std::vector<std::shared_ptr<CController>>& fresh,
                             std::vector<std::shared_ptr<CController>>& known) {
    return MergeInventory(fresh, known, CStorageElement::HasSameName,
                          [](CController&, const CController&) {});
}

bool MatchesNamePrefix(const CTwVolume& listed, const CTwVolume& fresh) {
    return BeginsWith(listed.Name, fresh.Name) && BeginsWith(listed.UnitName, fresh.UnitName);
}
