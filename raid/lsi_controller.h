// A controller driven through storcli.
#pragma once

#include <memory>
#include <string>

#include "storage/controller.h"

class CLsiController : public CController {
public:
    explicit CLsiController(const std::string& name);
    ~CLsiController() override;

    // Reads the controller, its virtual drives and its port map; 1 when the
    // enclosure query failed, else 0.
    int Refresh() override;

    // Tests only: the one-time failure message may be logged again.
    static void ForgetOneTimeMessages();

private:
    // NumPhys from the enclosures that hold drives; 1 when that failed.
    int ReadEnclosures();
};

// A new storcli controller (/c0) with every count and policy unread.
std::shared_ptr<CLsiController> MakeLsiController(const std::string& name);
