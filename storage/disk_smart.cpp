// The disk's smartctl readings: identity, switching SMART on and the
// attribute table.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "exec/command.h"
#include "plugin/host_channel.h"
#include "storage/controller.h"
#include "storage/disk.h"
#include "storage/smart_config.h"
#include "storage/smartctl_parse.h"
#include "storage/strconv.h"

namespace {

// A number as "%d" reads it: leading white space, a sign, digits; false
// without digits or out of the 32-bit range.
bool ReadNumber(const char*& text, long& value) {
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
    value = number;
    text = end;
    return true;
}

// The controller and port numbers of a tw_cli drive path "/c%d/p%d".
bool ReadTwDrivePath(const std::string& path, long& controller, long& port) {
    const char* text = path.c_str();
    if (std::strncmp(text, "/c", 2) != 0) return false;
    text += 2;
    if (!ReadNumber(text, controller) || std::strncmp(text, "/p", 2) != 0) return false;
    text += 2;
    return ReadNumber(text, port);
}

// The device node of a tw_cli controller, by its model.
const char* TwDeviceNode(const CController* controller) {
    const std::string model = controller ? controller->Model : std::string();
    if (Contains(model, "9750")) return "/dev/twl0";
    if (Contains(model, "9650")) return "/dev/twa0";
    return "/dev/twe0";
}

// "3ware," and the port of the drive path; empty when the path has not the
// "/c%d/p%d" form (or, with `rejectUnset`, a number is -1).
std::string TwPortArgument(const std::string& otherName, bool rejectUnset) {
    long controller = -1, port = -1;
    if (!ReadTwDrivePath(otherName, controller, port)) return std::string();
    if (rejectUnset && (controller == -1 || port == -1)) return std::string();
    return "3ware," + std::to_string(port);
}

}  // namespace

int CDisk::ReadIdentity() {
    CCommand command;
    std::string output;
    if (command.Run(output, "smartctl", "-i", Name.c_str(), nullptr) != 0) return 1;

    Status = "OK";
    SmartctlIdentity identity = ParseSmartctlIdentity(output, SmartAvailable, SmartEnabled);
    if (identity.model) Model = *identity.model;
    if (identity.serial) SerialNumber = *identity.serial;
    if (identity.firmware) FirmwareVersion = *identity.firmware;
    if (identity.vendor) Vendor = *identity.vendor;
    for (const std::string& product : identity.products)
        HostLog(kLogInfo, "%s Product: %s", Name.c_str(), product.c_str());
    SmartAvailable = identity.smartAvailable;
    SmartEnabled = identity.smartEnabled;

    const std::string product = IdentityProduct(identity);
    // Controllers show their virtual drives as devices of their own.
    if (SerialNumber.empty() || Contains(Vendor, "LSI") || Contains(Vendor, "Intel") ||
        Contains(product, "VIRTUAL") || Contains(product, "Virtual"))
        return 1;
    return 0;
}

int CDisk::EnableSmart() {
    CCommand command;
    std::string output;
    int result;
    if (kind == kKindTwCli && controller != nullptr) {
        const std::string port = TwPortArgument(OtherName, true);
        result = command.Run(output, "smartctl", "-s", "on", "-d", port.c_str(), TwDeviceNode(controller),
                             nullptr);
    } else {
        const std::string device = kind == kKindTwCli ? std::string() : Name;
        result = command.Run(output, "smartctl", "-s", "on", device.c_str(), nullptr);
    }
    if (result != 0) {
        HostLog(kLogError, "Enable SMART - Command Execution Failed");
        SmartAvailable = 0;
        return 0;
    }
    if (SmartctlConfirmsEnabled(output)) {
        HostLog(kLogInfo, "SMART enabled on drive '%s'", Name.c_str());
        return 0;
    }
    HostLog(kLogError, "Failed to enable SMART on drive '%s'", Name.c_str());
    SmartAvailable = 0;
    return 1;
}

void CDisk::ReadSmartAttributes() {
    CCommand command;
    std::string output;
    int result;
    if (kind == kKindTwCli) {
        const std::string port = TwPortArgument(OtherName, false);
        result = command.Run(output, "smartctl", "-A", "-d", port.c_str(), TwDeviceNode(controller), nullptr);
    } else if (kind == kKindStorcli) {
        if (!passThroughDevice.empty() && did != -1) {
            const std::string type = "sat+megaraid," + std::to_string(did);
            result = command.Run(output, "smartctl", "-A", "-d", type.c_str(), passThroughDevice.c_str(),
                                 nullptr);
        } else if (!deviceName.empty()) {
            result = command.Run(output, "smartctl", "-A", deviceName.c_str(), nullptr);
        } else {
            return;  // no way to reach the disk with smartctl
        }
    } else {
        result = command.Run(output, "smartctl", "-A", Name.c_str(), nullptr);
    }

    if (result != 0) {
        if (kind == kKindStorcli) {
            ReadStorcliSmart();
            return;
        }
        if (kind != kKindTwCli && SmartAvailable != 0) {
            HostLog(kLogError, "%s", output.c_str());
            attributes.clear();
            SmartAvailable = 0;
            return;
        }
        // A tw_cli disk, or a plain disk already without SMART: the output
        // is read all the same.
    }

    const SmartctlAttributeTable table = ParseSmartctlAttributes(output);
    for (const SmartctlAttributeRow& row : table.rows) {
        int32_t current = row.value;
        uint64_t field = 0;
        if (CSmartConfig::GetRawValue(Model, row.id, row.raw, field))
            current = static_cast<int32_t>(static_cast<uint32_t>(field));
        int32_t threshold = 0;
        if (!CSmartConfig::GetThreshold(Model, row.id, threshold))
            threshold = StrToLong(row.threshold, 10);
        UpsertSmartAttribute(SmartAttribute(row.id, static_cast<int16_t>(row.flags & 0xFFFFu), current,
                                            row.worst, threshold, static_cast<uint32_t>(row.raw)));
    }
    if (table.linesAfterHeader) {
        if (SmartAvailable == 0 || SmartAvailable == -1) SmartAvailable = 1;
        if (SmartEnabled == 0 || SmartEnabled == -1) SmartEnabled = 1;
    }
    if (table.end == SmartctlTableEnd::Disabled) SmartEnabled = 0;
    if (table.end == SmartctlTableEnd::Unavailable) SmartAvailable = 0;
}

bool CDisk::UpsertSmartAttribute(const SmartAttribute& attribute) {
    auto stored = attributes.find(attribute.Id);
    if (stored == attributes.end()) {
        attributes.emplace(attribute.Id, attribute);
        return true;
    }
    SmartAttribute& known = stored->second;
    if (known.CurrentValue != attribute.CurrentValue || known.RawValue != attribute.RawValue)
        known.changed = true;
    known.CurrentValue = attribute.CurrentValue;
    known.RawValue = attribute.RawValue;
    // The flags, worst value and threshold stay those of the first reading;
    // whether the value is below the threshold follows every reading.
    known.UpdateFailureBits();
    return false;
}

void CDisk::ReadStorcliSmart() {
    if (!ReadStorcliSmartData()) ReadStorcliTemperature();
}
