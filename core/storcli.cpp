// Discovery of the storcli (LSI MegaRAID) controllers at start-up.
#include <memory>
#include <string>
#include <vector>

#include "core/halvex.h"
#include "exec/command.h"
#include "plugin/host_channel.h"
#include "raid/lsi_controller.h"
#include "raid/storcli_controller_parse.h"
#include "storage/merge.h"

// Returns the number of changes. It is also 0 when the command fails or its output cannot be
// parsed, and the known controllers then stay untouched.
int CHalvex::DiscoverLsiControllers() {
    CCommand command;
    std::string output;
    if (command.Run(output, "storcli", "show", "J", nullptr) != 0) {
        HostLog(kLogError, "'storcli show' Command execution failed");
        return 0;
    }
    std::vector<StorcliOverviewEntry> entries;
    if (!ParseStorcliOverview(output, entries)) return 0;

    int count = 0;
    std::vector<std::shared_ptr<CController>> found;
    for (const StorcliOverviewEntry& entry : entries) {
        auto controller = MakeLsiController("/c" + std::to_string(entry.ctl));
        // A number missing from the overview leaves the field as MakeLsiController set it.
        if (entry.ports) controller->NumPhys = *entry.ports;
        if (entry.pds) controller->NumDrives = *entry.pds;
        if (entry.vds) controller->NumUnits = *entry.vds;

        auto known = controllers.begin();
        for (; known != controllers.end(); ++known) {
            if (*known && CStorageElement::HasSameName(**known, *controller)) break;
        }
        if (known != controllers.end()) {
            // The existing object is refreshed in place rather than replaced, because disk records
            // hold plain pointers to their controller.
            count += (*known)->Refresh();
            continue;
        }
        // New controllers are read before they are merged, and kept apart until the loop over the
        // entries is done.
        controller->Refresh();
        found.push_back(controller);
        ++count;
    }
    if (!found.empty()) count += MergeControllerInventory(found, controllers);
    return count;
}
