/*
 * Gathers the machine's record by running command-line tools and merging what they print. Refresh
 * starts with lshw, turns to the release file only when that gave no operating-system name, and
 * last appends the architecture from uname. ParseLshw copies the parsed reading into the fields
 * and then uses lspci to choose how the bay slots are numbered. The lookups and ToXml run no tool
 * and see only what these steps left behind.
 */
#include "sysinfo/systeminfo.h"

#include <utility>

#include <tinyxml.h>

#include "exec/command.h"
#include "plugin/host_channel.h"
#include "plugin/xml_util.h"
#include "sysinfo/lsb_parse.h"
#include "sysinfo/lspci_parse.h"

CSystemInfo::CSystemInfo(std::string lsbReleasePath) : lsbReleasePath_(std::move(lsbReleasePath)) {}

void CSystemInfo::Refresh() {
    processors_.clear();
    partitions_.clear();
    osName_.clear();

    CCommand command;
    std::string output;
    if (command.Run(output, "lshw", "-xml", nullptr) != 0) {
        HostLog(kLogError, "Error executing %s while updating system information", "lshw");
    } else {
        ParseLshw(output);
    }

    // The name was cleared above, so an empty one here means that lshw failed, was not parsed or
    // named no operating system.
    if (osName_.empty()) {
        output.clear();
        if (command.Run(output, "cat", lsbReleasePath_.c_str(), nullptr) != 0) {
            HostLog(kLogError, "Error reading %s", lsbReleasePath_.c_str());
        } else {
            ParseLsbDescription(output, osName_);
        }
    }
    // Without a name the architecture is not added, so it never stands alone as the system's name.
    if (osName_.empty()) return;

    output.clear();
    if (command.Run(output, "uname", "-m", nullptr) == 0) {
        osName_ += " " + ArchitectureText(output);
    }
}

void CSystemInfo::ParseLshw(const std::string& output) {
    LshwReading reading;
    if (!ParseLshwXml(output, reading)) {
        HostLog(kLogWarning, "Failed to retrieve system information XML from %s.", "lshw");
        return;
    }
    // Without a core node even the disks that were read are dropped, and lspci is not run.
    if (!reading.hasCore) return;

    boardVendor_ = reading.boardVendor;
    boardModel_ = reading.boardModel;
    // A listing without the node keeps the value of an earlier reading instead of blanking it.
    if (reading.hasFirmware) {
        biosVendor_ = reading.biosVendor;
        biosVersion_ = reading.biosVersion;
    }
    if (reading.hasMemory) memorySize_ = reading.memorySize;
    if (reading.hasProcessor) processors_.push_back(reading.processor);
    if (reading.hasOperatingSystem) osName_ = reading.operatingSystem;

    LshwDisks& disks = reading.disks;
    // Appended, not replaced: Refresh empties the list first, while two direct calls with one
    // listing would hold its entries twice.
    partitions_.insert(partitions_.end(), disks.partitions.begin(), disks.partitions.end());
    for (const auto& [device, removable] : disks.removableByDevice) {
        removableByDevice_[device] = removable;
    }

    // The bay numbering depends on the SATA controller of the board.
    CCommand command;
    std::string pci;
    // If lspci fails, its text is not searched and the hosts are numbered in order, as without the
    // controller.
    bool marvell = command.Run(pci, "lspci", "-n", nullptr) == 0 && HasMarvell9230(pci);
    for (const auto& [serial, slot] : AssignBaySlots(disks.hostSerials, marvell)) {
        slotBySerial_[serial] = slot;
    }
}

int CSystemInfo::SlotOf(const std::string& serial) const {
    auto slot = slotBySerial_.find(serial);
    return slot != slotBySerial_.end() ? slot->second : -1;
}

bool CSystemInfo::IsRemovable(const std::string& device) const {
    auto removable = removableByDevice_.find(device);
    return removable != removableByDevice_.end() && removable->second;
}

TiXmlElement* CSystemInfo::ToXml(TiXmlNode& parent) const {
    TiXmlElement* info = AddElement(parent, "SystemInfo");
    if (!info) return nullptr;

    // Every value is written, empty or not.
    if (TiXmlElement* board = AddElement(*info, "Motherboard")) {
        board->SetAttribute("Vendor", boardVendor_);
        board->SetAttribute("Model", boardModel_);
    }
    if (TiXmlElement* bios = AddElement(*info, "BIOS")) {
        bios->SetAttribute("Vendor", biosVendor_);
        bios->SetAttribute("Version", biosVersion_);
    }
    if (TiXmlElement* memory = AddElement(*info, "Memory")) {
        memory->SetAttribute("Size", memorySize_);
    }
    if (TiXmlElement* list = AddElement(*info, "Processors")) {
        for (const std::string& name : processors_) {
            // An element that cannot be added is skipped and the rest is still written.
            if (TiXmlElement* processor = AddElement(*list, "Processor")) {
                processor->SetAttribute("Name", name);
            }
        }
    }
    if (TiXmlElement* os = AddElement(*info, "OperatingSystem")) {
        os->SetAttribute("Name", osName_);
    }
    return info;
}
