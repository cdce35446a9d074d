// Merging the fresh records of a scan into a list of known elements.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "storage/controller.h"
#include "storage/disk.h"
#include "storage/tw_volume.h"

// The merge every list shares.  Every known element counts one more miss;
// each fresh record claims the first known element that is not claimed yet
// (missCount above 0) and that match(known, fresh) pairs with it, and
// takeOver(known, fresh) then updates the known element; the records that
// claimed nothing are appended.  Returns the number of changes: elements
// that came back after a missed merge, changed names and appended records.
template <class T, class Match, class TakeOver>
int MergeInventory(const std::vector<std::shared_ptr<T>>& fresh,
                   std::vector<std::shared_ptr<T>>& known, Match match, TakeOver takeOver) {
    int changes = 0;
    for (const auto& element : known) {
        if (element)
            ++element->missCount;
    }
    // The known list grows below, so it is walked by position.
    for (std::size_t f = 0; f < fresh.size(); ++f) {
        const std::shared_ptr<T> record = fresh[f];
        if (!record)
            continue;
        for (std::size_t k = 0; k < known.size(); ++k) {
            const std::shared_ptr<T> element = known[k];
            if (!element || element->missCount <= 0 || !match(*element, *record))
                continue;
            if (element->missCount >= 2)
                ++changes;
            element->missCount = 0;
            record->isNew = false;
            if (element->Name != record->Name)
                ++changes;
            takeOver(*element, *record);
            break;
        }
    }
    for (std::size_t f = 0, count = fresh.size(); f < count; ++f) {
        const std::shared_ptr<T> record = fresh[f];
        if (!record || !record->isNew)
            continue;
        record->isNew = false;
        known.push_back(record);
        ++changes;
    }
    return changes;
}

// Disks: paired by CDisk::Matches, updated by CDisk::Update.
int MergeDiskInventory(const std::vector<std::shared_ptr<CDisk>>& fresh,
                       std::vector<std::shared_ptr<CDisk>>& known);

// Controllers: paired by name; a paired controller keeps all its values.
int MergeControllerInventory(const std::vector<std::shared_ptr<CController>>& fresh,
                             std::vector<std::shared_ptr<CController>>& known);

// The volume match rule: the listed volume's Name and UnitName begin with
// the new volume's.
bool MatchesNamePrefix(const CTwVolume& listed, const CTwVolume& fresh);
