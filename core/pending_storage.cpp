// Host drive names, drive preparation, self-tests, hot spares, the daily
// report and RAID discovery: not built yet.
#include "core/halvex.h"

