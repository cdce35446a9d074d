// The XML listing of "lshw -xml" turned into plain records: board, BIOS,
// memory, processor and operating system of the core node, and a summary of
// every disk with its volumes.  No state, no logging, no tools.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TiXmlElement;

// One disk's summary: where it hangs (SCSI host), its serial and how its
// volumes are mounted.
struct PartitionEntry {
    int32_t scsiHost = -1;   // from the disk's businfo "scsi@<host>:..."; -1 otherwise
    int32_t mountCount = 0;  // mount points counted on the disk's volumes
    bool systemDisk = false; // one of them is "/"
    std::string serial;
    std::string filesystem;  // "filesystem" setting of the last volume with a configuration
    std::string mountPoint;  // last mount point counted, always ending in "/"

    bool operator==(const PartitionEntry& other) const {
        return scsiHost == other.scsiHost && mountCount == other.mountCount &&
               systemDisk == other.systemDisk && serial == other.serial &&
               filesystem == other.filesystem && mountPoint == other.mountPoint;
    }
};

// The disks found below a node: partition entries in document order, SCSI host
// -> serial (a later disk on the same host replaces the earlier one) and
// device name -> removable capability.
struct LshwDisks {
    std::map<int, std::string> hostSerials;
    std::vector<PartitionEntry> partitions;
    std::map<std::string, bool> removableByDevice;
};

// What one lshw listing says.  The `has...` flags tell which nodes were found;
// a value without its node is left empty.
struct LshwReading {
    bool wellFormed = false;  // the text parsed as XML
    bool hasCore = false;     // a system node with a "Motherboard" core node below it
    std::string boardVendor;
    std::string boardModel;
    bool hasFirmware = false;
    std::string biosVendor;
    std::string biosVersion;
    bool hasMemory = false;
    std::string memorySize;   // the node's size text, else the sum of its bank sizes
    bool hasProcessor = false;
    std::string processor;    // product of the first processor node
    bool hasOperatingSystem = false;
    std::string operatingSystem;
    LshwDisks disks;
    std::string error;        // the XML parser's complaint when not well-formed
};

// Reads a whole lshw listing.  Returns false (with `error` set) when the
// text is no well-formed XML; true otherwise, even when nothing was found.
bool ParseLshwXml(const std::string& text, LshwReading& reading);

namespace lshw {

// The first "node" child of `parent` whose id contains `id` and whose first
// "description" child has a non-empty text containing `description`
// (case-sensitive).  Null when none matches.
const TiXmlElement* FindNode(const char* id, const char* description, const TiXmlElement& parent);

// Text of the first child element called `name`; empty when there is none or
// it holds no text.
std::string GetChildText(const char* name, const TiXmlElement& parent);

// Walks the child elements of `parent` in document order: elements of a
// "disk" class are summarised into `disks`, everything else is descended
// into.  Optical drives (id or node attribute with "cdrom") are skipped with
// their subtree.
void ParseDisks(const TiXmlElement& parent, LshwDisks& disks);

// The host number of a businfo text "scsi@<host>:..."; false when the text is
// no SCSI address or the number does not fit.
bool ParseScsiHost(const std::string& businfo, int& host);

}  // namespace lshw
