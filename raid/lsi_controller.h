// A controller driven through storcli.
#pragma once

#include <memory>
#include <string>

#include "storage/controller.h"

class CLsiController : public CController {
public:
    explicit CLsiController(const std::string& name);
    ~CLsiController() override;

    // Reads the controller, its virtual drives and its port map.
    int Refresh() override;
};

// A new storcli controller (/c0) with every count and policy unread.
std::shared_ptr<CLsiController> MakeLsiController(const std::string& name);
