// A controller driven through tw_cli.
#pragma once

#include <memory>
#include <string>

#include "storage/controller.h"

class CTwController : public CController {
public:
    explicit CTwController(const std::string& name);
    ~CTwController() override;

    // Reads the controller's key lines, its unit table and its port table;
    // returns the number of changes.
    int Refresh() override;
};

// A new tw_cli controller (/c0) with every count and policy unread.
std::shared_ptr<CTwController> MakeTwController(const std::string& name);
