// Driver of the ITE IT8612E (device id 0x8610): a CIteChip over its register table.
#pragma once

#include "hwmon/ite_chip.h"

extern const IteChipTable kIt8612Table;
extern template class CIteChip<kIt8612Table>;
using CIT8612 = CIteChip<kIt8612Table>;
