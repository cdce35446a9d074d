// Drive preparation: which disks may be prepared, which need it, running the
// preparation script and the drive-preparation record.
#include "storage/disk_prep.h"

#include <tinyxml.h>

#include "exec/command.h"
#include "plugin/host_channel.h"
#include "plugin/xml_util.h"
#include "storage/controller.h"
#include "storage/disk.h"

namespace {

// Decides whether a disk may be prepared, runs the preparation script on it and tells the host how
// that went. SetPartitionInfo comes first: it stores the partition entry that NeedsPrep judges and
// sets the SupportsPrep flag and PrepStatus that RunDrivePrep checks before it starts the script.
// RunDrivePrep then takes PrepStatus through 2 to 3 or to a negative failure code, sending a
// record with ReportPrepStatus at each change.
constexpr char kPrepScript[] = "scripts/driveprep.sh";
constexpr size_t kMaxSerialLength = 64;

bool IsSerialChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

}  // namespace

int32_t PrepFailureStatus(const std::string& output) {
    // The order decides when several words occur: "format failed, mount busy" gives -1, not -2.
    // The search is case-sensitive and also finds "mount" inside "umount".
    if (output.find("mount") != std::string::npos) return -1;
    if (output.find("format") != std::string::npos) return -2;
    if (output.find("partition") != std::string::npos) return -3;
    return -4;
}

bool IsUsablePrepSerial(const std::string& serial) {
    if (serial.empty() || serial.size() > kMaxSerialLength) return false;
    if (serial[0] == '-' || serial[0] == '.') return false;
    for (char c : serial) {
        if (!IsSerialChar(c)) return false;
    }
    return true;
}

void CDisk::SetPartitionInfo(const PartitionEntry& entry) {
    // A disk on a controller starts as not preparable, so it stays refused when no unit below
    // carries its name.
    SupportsPrep = controller == nullptr && !entry.systemDisk;
    // On a RAID controller only a disk that stands alone may be prepared.
    if (kind == kKindTwCli && !UnitName.empty() && controller != nullptr) {
        for (const auto& unit : controller->units) {
            if (!unit || unit->Name != UnitName) continue;
            SupportsPrep = !entry.systemDisk && (unit->Type == "SINGLE" || unit->Type == "JBOD");
        }
    }
    if (kind == kKindStorcli && Status == "JBOD") SupportsPrep = !entry.systemDisk;
    partition = entry;
    if (NeedsPrep()) PrepStatus = 1;
}

bool CDisk::NeedsPrep() const {
    // An ext4 partition at /mnt/kivo1 mounted once counts as prepared; with a mount count of 0 or
    // 2 the same partition needs preparing.
    const bool prepared = partition.filesystem == "ext4" &&
                          partition.mountPoint.find("/mnt/kivo") != std::string::npos &&
                          partition.mountCount == 1;
    return !prepared;
}

bool CDisk::RunDrivePrep() {
    // 0 means nothing was asked for and 3 that it is done; a negative status passes, so a failed
    // preparation can be tried again.
    if (PrepStatus == 0 || PrepStatus == 3) return false;
    // A system disk or a member of a RAID array would lose its data: only
    // disks the host may have prepared are ever handed to the script.
    if (!SupportsPrep) {
        HostLog(kLogWarning, "Drive Prep refused on disk %s: the disk may not be prepared", Name.c_str());
        return false;
    }

    // Works on a copy: a tw_cli disk goes by its unit's serial number, but keeps its own when it
    // is in no known unit.
    std::string serial = SerialNumber;
    if (kind == kKindTwCli) GetUnitSerial(serial);
    if (!IsUsablePrepSerial(serial)) {
        HostLog(kLogWarning, "Drive Prep refused on disk %s: unusable serial number '%s'", Name.c_str(),
                serial.c_str());
        PrepStatus = -4;
        ReportPrepStatus();
        return false;
    }

    HostLog(kLogInfo, "Starting Drive Prep on disk %s \n", Name.c_str());
    // Reported before the script starts, so that the host sees 2 while it runs.
    PrepStatus = 2;
    ReportPrepStatus();

    std::string output;
    CCommand command;
    const int result = command.Run(output, kPrepScript, "prep", serial.c_str(), nullptr);
    if (result == 0) {
        PrepStatus = 3;
    } else {
        HostLog(kLogWarning, "Drive Prep Error: %s", output.c_str());
        PrepStatus = PrepFailureStatus(output);
    }
    ReportPrepStatus();
    return result == 0;
}

void CDisk::ReportPrepStatus() {
    TiXmlDocument document;
    AddDeclaration(document);
    TiXmlElement* root = AddElement(document, "Kivo");
    TiXmlElement* storage = root ? AddElement(*root, "Storage") : nullptr;
    TiXmlElement* disk = storage ? AddElement(*storage, "Disk") : nullptr;
    if (!disk) return;
    storage->SetAttribute("ID", static_cast<int>(kModuleId));
    disk->SetAttribute("Name", Name);
    disk->SetAttribute("PrepStatus", PrepStatus);
    SendXmlToHost(document, kCodeStatus);
}
