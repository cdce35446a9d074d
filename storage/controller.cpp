#include "storage/controller.h"

#include <tinyxml.h>

CController::~CController() = default;

std::unique_ptr<TiXmlElement> CController::ToXml() const {
    return std::make_unique<TiXmlElement>("Controller");
}

int CController::CountSeenUnits() const {
    int count = 0;
    for (const auto& unit : units) {
        if (unit && unit->missCount == 0)
            ++count;
    }
    return count;
}
