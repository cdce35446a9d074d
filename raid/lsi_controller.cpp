#include "raid/lsi_controller.h"

CLsiController::CLsiController(const std::string& name) : CController(name) {
    kind = kKindStorcli;
}

CLsiController::~CLsiController() = default;

int CLsiController::Refresh() {
    // The storcli queries are not built yet: nothing is read.
    return 0;
}

std::shared_ptr<CLsiController> MakeLsiController(const std::string& name) {
    return std::make_shared<CLsiController>(name);
}
