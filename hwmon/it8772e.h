// Driver of the ITE IT8772E (device id 0x8770): a CIteChip over its register table.
#pragma once

#include "hwmon/ite_chip.h"

extern const IteChipTable kIt8772eTable;
extern template class CIteChip<kIt8772eTable>;
using CIT8772E = CIteChip<kIt8772eTable>;
