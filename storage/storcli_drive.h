// The storcli drive queries are members of CDisk (storage/disk.h):
// ReadStorcliDriveInfo, ReadStorcliSmartData and ReadStorcliTemperature.
// Their failure messages are logged once in the life of the process.
#pragma once

// Clears the three once-only failure flags (tests only: the module never
// clears them).
void ResetStorcliDriveFailureFlags();
