/*
 * Holds the volume's out-of-line destructor and the factory for shared volumes.
 */
#include "storage/tw_volume.h"

CTwVolume::~CTwVolume() = default;

std::shared_ptr<CTwVolume> MakeTwVolume(const std::string& name) {
    return std::make_shared<CTwVolume>(name);
}
