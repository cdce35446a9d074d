/*
 * Counts the listed units that no refresh has marked as missed, skipping null entries.
 */
#include "storage/controller.h"

#include <tinyxml.h>

CController::~CController() = default;

int CController::CountSeenUnits() const {
    int count = 0;
    for (const auto& unit : units) {
        if (unit && unit->missCount == 0)
            ++count;
    }
    return count;
}
