// The system-information record: board, BIOS, memory, processor and
// operating system of this machine for the host, and the disks' partition
// entries, removable devices and bay slots for the storage monitoring.
// Filled from lshw, the release file, uname and lspci by Refresh; read by
// the worker thread and the start sequence only, so it has no lock.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sysinfo/lshw_parse.h"

class TiXmlElement;
class TiXmlNode;

class CSystemInfo {
public:
    // `lsbReleasePath` is the release file that "cat" reads.
    explicit CSystemInfo(std::string lsbReleasePath = "/etc/lsb-release");

    // Runs "lshw -xml", "cat <release file>", "uname -m" and "lspci -n" and
    // updates the record.  The processor list, the partition entries and the
    // operating-system name are rebuilt; the other fields keep their values
    // until a reading replaces them, and map entries are only overwritten.
    // Failures are logged.
    void Refresh();

    // Reads an lshw listing into the record (and runs lspci for the bay
    // slots when the listing has a core node).
    void ParseLshw(const std::string& output);

    // Appends a new "SystemInfo" element to `parent` and returns it (null
    // when it could not be appended).
    TiXmlElement* ToXml(TiXmlNode& parent) const;

    const std::string& BoardModel() const { return boardModel_; }
    const std::string& BoardVendor() const { return boardVendor_; }
    const std::string& BiosVendor() const { return biosVendor_; }
    const std::string& BiosVersion() const { return biosVersion_; }
    const std::string& OperatingSystemName() const { return osName_; }
    const std::string& MemorySize() const { return memorySize_; }
    const std::vector<std::string>& Processors() const { return processors_; }
    const std::map<std::string, int>& SlotBySerial() const { return slotBySerial_; }
    const std::vector<PartitionEntry>& PartitionEntries() const { return partitions_; }
    const std::map<std::string, bool>& RemovableByDevice() const { return removableByDevice_; }

    // Bay slot of a disk serial; -1 when none is known.
    int SlotOf(const std::string& serial) const;
    // Whether lshw reported the device (e.g. "/dev/sdc") as removable.
    bool IsRemovable(const std::string& device) const;

private:
    std::string lsbReleasePath_;

    std::string boardModel_;
    std::string boardVendor_;
    std::string biosVendor_;
    std::string biosVersion_;
    std::string osName_;
    std::string memorySize_;
    std::vector<std::string> processors_;
    std::map<std::string, int> slotBySerial_;
    std::vector<PartitionEntry> partitions_;
    std::map<std::string, bool> removableByDevice_;
};
