// Driver of the ITE IT8728 (device id 0x8728): a CIteChip over its register table.
#pragma once

#include "hwmon/ite_chip.h"

extern const IteChipTable kIt8728Table;
extern template class CIteChip<kIt8728Table>;
using CIT8728 = CIteChip<kIt8728Table>;
