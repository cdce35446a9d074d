// Discovery of the 3ware controllers through tw_cli.
#include <memory>
#include <string>
#include <vector>

#include "core/halvex.h"
#include "exec/command.h"
#include "plugin/host_channel.h"
#include "raid/tw_controller.h"
#include "raid/twcli_text.h"
#include "storage/merge.h"

int CHalvex::DiscoverTwControllers() {
    std::string output;
    CCommand command;
    const int result = command.Run(output, "tw_cli", "show", nullptr);
    if (result != 0) {
        HostLog(kLogError, "'tw_cli show' Command execution failed: %s : %d", output.c_str(),
                result);
        return 0;
    }

    int changes = 0;
    std::vector<std::shared_ptr<CController>> found;
    for (const std::string& id : ParseTwShow(output)) {
        std::shared_ptr<CController> fresh = MakeTwController("/" + id);
        auto known = controllers.begin();
        for (; known != controllers.end(); ++known) {
            if (*known && CStorageElement::HasSameName(**known, *fresh))
                break;
        }
        if (known != controllers.end()) {
            // Known already: refreshed in place, the new object is dropped.
            changes += (*known)->Refresh();
            continue;
        }
        changes += fresh->Refresh() + 1;
        found.push_back(fresh);
    }
    if (!found.empty())
        changes += MergeControllerInventory(found, controllers);
    return changes;
}
