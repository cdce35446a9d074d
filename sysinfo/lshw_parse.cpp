/*
 * Reads lshw's XML into an LshwReading. ParseLshwXml finds the system node, then the core node
 * among its children, and looks up firmware, memory, processor and operating system among the
 * core's own children. ParseDisks then descends from the core and hands each disk it meets to
 * ReadDisk, which fills the shared LshwDisks. The return value tells only whether the XML was
 * read; the has... flags tell which sections were found.
 */
#include "sysinfo/lshw_parse.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <tinyxml.h>

#include "plugin/xml_util.h"

namespace {

bool Contains(const char* text, const char* part) {
    // TinyXML returns null for an absent attribute or text, so the null test turns a missing one
    // into "no match".
    return text && std::strstr(text, part) != nullptr;
}

bool StartsWith(const char* text, const char* prefix) {
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The system node: the first element, or down the chain of first child
// elements until one has a class containing "system".
const TiXmlElement* FindSystemNode(const TiXmlDocument& document) {
    const TiXmlElement* element = document.RootElement();
    // Only the first child is followed at each level. With a root that has no class and a first
    // child of class "system", the second step finds it; a chain that runs out gives null.
    while (element && !Contains(element->Attribute("class"), "system")) {
        element = element->FirstChildElement();
    }
    return element;
}

// Sum of the bank sizes of every memory-class node of the core, in bytes.
std::string SumBankSizes(const TiXmlElement& core) {
    unsigned long long sum = 0;
    for (const TiXmlElement* memory = core.FirstChildElement("node"); memory;
         memory = memory->NextSiblingElement("node")) {
        if (!StartsWith(memory->Attribute("class"), "memory")) continue;
        for (const TiXmlElement* bank = memory->FirstChildElement("node"); bank;
             bank = bank->NextSiblingElement("node")) {
            if (!StartsWith(bank->Attribute("id"), "bank")) continue;
            std::string size = lshw::GetChildText("size", *bank);
            // A bank without a size, such as an empty slot, adds nothing, and neither does a
            // number out of range. Banks of 8589934592, 8589934592 and no size give "17179869184";
            // no sized bank at all gives "0", not an empty string.
            if (size.empty()) continue;
            errno = 0;
            unsigned long long value = std::strtoull(size.c_str(), nullptr, 10);
            if (errno == ERANGE) continue;
            sum += value;
        }
    }
    return std::to_string(sum);
}

// One disk node: its partition entry, its host serial and its removable flag.
void ReadDisk(const TiXmlElement& disk, LshwDisks& disks) {
    // One entry stands for the whole disk, however many volumes it has, and it is added even when
    // nothing on the disk is mounted.
    PartitionEntry entry;
    entry.serial = lshw::GetChildText("serial", disk);
    int host = -1;
    if (lshw::ParseScsiHost(lshw::GetChildText("businfo", disk), host)) {
        entry.scsiHost = host;
        // A disk without a serial leaves the host's stored serial alone; a later disk on the same
        // host with a serial replaces it.
        if (!entry.serial.empty()) disks.hostSerials[host] = entry.serial;
    }

    for (const TiXmlElement* volume = disk.FirstChildElement("node"); volume;
         volume = volume->NextSiblingElement("node")) {
        if (!Contains(volume->Attribute("id"), "volume")) continue;
        // A swap volume is skipped whole, so neither its names nor its filesystem reach the entry.
        if (lshw::GetChildText("description", *volume).find("swap") != std::string::npos) continue;

        for (const TiXmlElement* name = volume->FirstChildElement("logicalname"); name;
             name = name->NextSiblingElement("logicalname")) {
            const char* text = name->GetText();
            if (!text || !*text) continue;
            // Device names and the export mounts are no mount points of ours.
            if (Contains(text, "/dev/") || Contains(text, "/mnt/export")) continue;
            std::string mount = text;
            // The closing slash gives mount points one form: "/boot" becomes "/boot/", while "/"
            // stays as it is and still passes the system disk test below.
            if (mount.back() != '/') mount += '/';
            // The last accepted name wins, whereas mountCount and systemDisk build up over all
            // volumes: "/" followed by "/boot" leaves "/boot/", a count raised by 2 and systemDisk
            // true.
            entry.mountPoint = mount;
            if (mount == "/") entry.systemDisk = true;
            ++entry.mountCount;
        }

        const TiXmlElement* configuration = volume->FirstChildElement("configuration");
        if (configuration) {
            std::map<std::string, std::string> settings;
            for (const TiXmlElement* setting = configuration->FirstChildElement("setting"); setting;
                 setting = setting->NextSiblingElement("setting")) {
                const char* id = setting->Attribute("id");
                const char* value = setting->Attribute("value");
                // Both pointers are tested because a std::string must not be built from null. A
                // repeated id keeps its last value.
                if (id && value) settings[id] = value;
            }
            auto filesystem = settings.find("filesystem");
            // Each volume with a configuration element overwrites the filesystem, with an empty
            // string if it has no such setting; a volume without the element leaves the earlier
            // value.
            entry.filesystem = filesystem != settings.end() ? filesystem->second : std::string();
        }
    }
    disks.partitions.push_back(entry);

    const TiXmlElement* capabilities = disk.FirstChildElement("capabilities");
    if (capabilities) {
        bool removable = false;
        for (const TiXmlElement* capability = capabilities->FirstChildElement("capability");
             capability; capability = capability->NextSiblingElement("capability")) {
            if (Contains(capability->Attribute("id"), "removable")) removable = true;
        }
        // Written only when the disk has a capabilities element, so a device missing from the map
        // is not the same as one stored with false. The key is the disk's first logicalname, or
        // empty without one.
        disks.removableByDevice[lshw::GetChildText("logicalname", disk)] = removable;
    }
}

}  // namespace

namespace lshw {

// Searches direct children only and returns the first whose id and description both contain the
// given texts. A node with a fitting id but no description is passed over. The result points into
// the document and is valid only as long as that lives.
const TiXmlElement* FindNode(const char* id, const char* description, const TiXmlElement& parent) {
    for (const TiXmlElement* node = parent.FirstChildElement("node"); node;
         node = node->NextSiblingElement("node")) {
        if (!Contains(node->Attribute("id"), id)) continue;
        std::string text = GetChildText("description", *node);
        if (!text.empty() && text.find(description) != std::string::npos) return node;
    }
    return nullptr;
}

std::string GetChildText(const char* name, const TiXmlElement& parent) {
    const TiXmlElement* child = parent.FirstChildElement(name);
    const char* text = child ? child->GetText() : nullptr;
    return text ? std::string(text) : std::string();
}

// Appends to `disks` and recurses through elements of any name, so disks below buses and
// controllers are found at any depth. The descent stops at a disk: nodes inside it are left to
// ReadDisk.
void ParseDisks(const TiXmlElement& parent, LshwDisks& disks) {
    for (const TiXmlElement* child = parent.FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        // Optical drives are listed with the disk class: they hold no
        // partitions and must not take a bay slot.
        if (Contains(child->Attribute("node"), "cdrom") || Contains(child->Attribute("id"), "cdrom")) {
            continue;
        }
        if (Contains(child->Attribute("class"), "disk")) {
            ReadDisk(*child, disks);
        } else {
            ParseDisks(*child, disks);
        }
    }
}

bool ParseScsiHost(const std::string& businfo, int& host) {
    static const char kPrefix[] = "scsi@";
    if (businfo.compare(0, sizeof kPrefix - 1, kPrefix) != 0) return false;
    const char* number = businfo.c_str() + sizeof kPrefix - 1;
    // Like "%d": optional white space and sign, then at least one digit.
    const char* p = number;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '+' || *p == '-') ++p;
    // strtoll gives 0 for text without digits, which would look like host 0, so a digit is
    // required first.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    errno = 0;
    // Parsing stops at the first character that is no digit: "scsi@2:0.0.0" gives host 2.
    long long value = std::strtoll(number, nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    host = static_cast<int>(value);
    return true;
}

}  // namespace lshw

bool ParseLshwXml(const std::string& text, LshwReading& reading) {
    // Clears whatever an earlier call left, so flags and disks never mix between two texts.
    reading = LshwReading();
    TiXmlDocument document;
    if (!ParseXml(document, text.data(), text.size())) {
        reading.error = document.Error() ? document.ErrorDesc() : "no element";
        return false;
    }
    reading.wellFormed = true;

    const TiXmlElement* system = FindSystemNode(document);
    // From here on a missing node is no failure: the result is true and the flags of the sections
    // not reached stay as reset.
    if (!system) return true;
    const TiXmlElement* core = lshw::FindNode("core", "Motherboard", *system);
    if (!core) return true;
    reading.hasCore = true;

    reading.boardVendor = lshw::GetChildText("vendor", *core);
    reading.boardModel = lshw::GetChildText("product", *core);

    if (const TiXmlElement* firmware = lshw::FindNode("firmware", "BIOS", *core)) {
        reading.hasFirmware = true;
        reading.biosVendor = lshw::GetChildText("vendor", *firmware);
        reading.biosVersion = lshw::GetChildText("version", *firmware);
    }

    if (const TiXmlElement* memory = lshw::FindNode("memory", "System Memory", *core)) {
        reading.hasMemory = true;
        reading.memorySize = lshw::GetChildText("size", *memory);
        // The fallback adds up the banks of all memory-class nodes of the core, not just those of
        // the node found here.
        if (reading.memorySize.empty()) reading.memorySize = SumBankSizes(*core);
    }

    // Only the first processor: several sockets report one name.
    if (const TiXmlElement* cpu = lshw::FindNode("cpu", "CPU", *core)) {
        reading.hasProcessor = true;
        reading.processor = lshw::GetChildText("product", *cpu);
    }

    if (const TiXmlElement* os = lshw::FindNode("os", "operating system", *core)) {
        reading.hasOperatingSystem = true;
        reading.operatingSystem = lshw::GetChildText("product", *os);
    }

    lshw::ParseDisks(*core, reading.disks);
    return true;
}
