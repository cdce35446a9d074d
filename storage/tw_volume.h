// A volume of a tw_cli unit.  Volumes appear in no document; they are
// tracked per unit so that their changes count as storage changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "storage/storage_element.h"

class CTwVolume : public CStorageElement {
public:
    CTwVolume() = default;
    explicit CTwVolume(const std::string& name) : CStorageElement(name) {}
    ~CTwVolume() override;

    int32_t Size = -1;     // GB
    std::string UnitName;  // Name of the unit that holds it
};

// A new volume named as tw_cli names it (u0/v0).
std::shared_ptr<CTwVolume> MakeTwVolume(const std::string& name);
