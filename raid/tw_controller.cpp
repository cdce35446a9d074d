#include "raid/tw_controller.h"

CTwController::CTwController(const std::string& name) : CController(name) {
    kind = kKindTwCli;
}

CTwController::~CTwController() = default;

int CTwController::Refresh() {
    // The tw_cli queries are not built yet: nothing is read.
    return 0;
}

std::shared_ptr<CTwController> MakeTwController(const std::string& name) {
    return std::make_shared<CTwController>(name);
}
