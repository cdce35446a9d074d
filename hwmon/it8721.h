// Driver of the ITE IT8721 (device id 0x8720): a CIteChip over its register table.
#pragma once

#include "hwmon/ite_chip.h"

extern const IteChipTable kIt8721Table;
extern template class CIteChip<kIt8721Table>;
using CIT8721 = CIteChip<kIt8721Table>;
