// Common part of every storage object: controllers, RAID units, tw_cli
// volumes and disks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TiXmlElement;

// Tool that drives a controller (and the RAID disks on it).
enum : int32_t {
    kKindNone = 0,
    kKindTwCli = 1,
    kKindStorcli = 2,
};

class CStorageElement {
public:
    CStorageElement() = default;
    explicit CStorageElement(const std::string& name) : Name(name) {}
    virtual ~CStorageElement();

    // The element of the configuration document, owned by the caller, or
    // null for objects that never appear in a document.
    virtual std::unique_ptr<TiXmlElement> ToXml() const;

    // The controller match rule of the merge: equal names.
    static bool HasSameName(const CStorageElement& known, const CStorageElement& fresh);

    std::string Name;
    std::string DriverVersion;
    std::string FirmwareVersion;
    std::string SerialNumber;
    std::string Status;
    std::string Model;
    int32_t missCount = 0;       // merges in a row that missed it; 0 = present
    bool isNew = true;           // not yet claimed by a merge
    bool alarmReported = false;  // alarm state last put into a status document
    int32_t kind = kKindNone;
    int32_t configError = 0;     // disks: 1 adding, 2 removing a hot spare failed
    bool SupportsPrep = false;   // disks: the host may have the disk prepared
};

// Position of the first element of a list of shared pointers whose Name
// equals the name, else the list's end.
template <class List>
auto FindStorageElementByName(List& list, const std::string& name) -> decltype(list.begin()) {
    auto it = list.begin();
    for (; it != list.end(); ++it) {
        if (*it && (*it)->Name == name)
            break;
    }
    return it;
}
