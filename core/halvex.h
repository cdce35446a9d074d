// The main object: everything the module knows while it is open.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sysinfo/systeminfo.h"

class CController;
class CDisk;
class CSuperIo;
class TiXmlDocument;
class TiXmlElement;

struct SelfTestSchedule {
    uint8_t Days = 0;  // bit n = weekday n, 0 Sunday
    int32_t Start = 0; // seconds after local midnight
};

struct HostDrive {
    bool Enabled = false;
    std::string Name;
    bool operator<(const HostDrive& other) const { return Name < other.Name; }
};

class CHalvex {
public:
    CHalvex();
    virtual ~CHalvex();
    CHalvex(const CHalvex&) = delete;
    CHalvex& operator=(const CHalvex&) = delete;

    // Configuration file and configuration document.
    void LoadConfiguration();
    bool ReadSelfTestSchedules(const TiXmlElement* first);
    void ReadSystemInfoLayout();
    void BuildConfigDocument(int32_t id, TiXmlDocument& document);
    void SaveConfiguration();
    void AppendControllersToStorage(TiXmlDocument& document);
    void AppendDisksToStorage(TiXmlDocument& document);
    // Steps of the loader and the document.
    void LoadDiskRecords(const TiXmlElement* storage);
    void LoadSmartConfig(const TiXmlElement* root);
    TiXmlElement* AddSystemInfoElement(TiXmlElement& root);

    // Periodic passes and the status document.
    void StoragePass(bool full);
    int DetectToolsAndScan(bool full);
    void SendStatus();
    void BuildStorageMessage(int32_t id, TiXmlDocument& document);
    void ReadSensorsAndSendStatus();

    // Host documents received.
    void HandleConfigUpdate(const char* data, uint32_t length);
    void ApplyHostConfiguration(const TiXmlElement* element);
    void SetThresholdByName(const std::string& diskName, int32_t id, int32_t min, int32_t max, bool remove);
    void ReadHostDriveList(const TiXmlElement* element);
    void ReadServerModel(const TiXmlElement* element);
    void HandleStatusUpdate(const char* data, uint32_t length);

    // External tools: detection (the first step of DetectToolsAndScan;
    // 1 when the mask changed from an earlier non-zero mask) and versions.
    int DetectTools();
    bool GetTwCliVersion(std::string& out);
    void UpdateTwCliVersion();
    bool GetStorcliVersion(std::string& out);
    void UpdateStorcliVersion();
    void UpdateSelfTestToolVersion();
    void UpdateSmartctlVersion();

    // Disk discovery and rescans.
    int ScanDisks(bool full);
    int CollectRaidDisks(std::vector<std::shared_ptr<CDisk>>& scanList);
    int ScanSmartctlDevices(std::vector<std::shared_ptr<CDisk>>& scanList, bool full);
    void MatchPartitionRecords();
    void RefreshSmart();

    // Host drive names, partitions and bay layout.
    void UpdateDrivePartitions();
    std::string ResolveDeviceName(const std::string& devicePath);
    void DecodeServerModel(const char* model);
    void MapDrivesToDisks();

    // Drive preparation, self-tests, hot spares, daily report.
    bool StartDrivePrep(const char* diskName);
    void ReportPrepStatusOfDisks();
    void StartSelfTest(int32_t kind, const std::string& diskName);
    void AbortStalledSelfTests();
    void UpdateSelfTests(bool full);
    void CheckSelfTestSchedule();
    void SetHotSpareByName(const std::string& text, bool hotspare);
    int CountHotSpares();
    void DailySmartReport();

    // RAID controller discovery.
    int DiscoverLsiControllers();
    int DiscoverTwControllers();

    // Super I/O chip life cycle.  Each takes the chip mutex itself.
    void DetectSuperIo();
    void InitHardwareMonitor();
    void StartWatchdog();
    void KickWatchdog();
    void ReadSensors();
    void StopWatchdog();
    void ReleaseSuperIo();
    void ShutdownHardwareMonitor();

    // Fields, in the order of the main object's description.  Host threads
    // read the atomic flags without the chip mutex.
    std::atomic<bool> portIoAllowed{false};
    std::map<int32_t, SelfTestSchedule> selfTestSchedules;
    int32_t lastSensorRefresh = 0;
    std::vector<std::shared_ptr<CController>> controllers;
    std::vector<std::shared_ptr<CDisk>> disks;
    std::set<HostDrive> hostDrives;
    std::set<std::string> ignoredDevices;
    std::unique_ptr<CSuperIo> chip;
    bool statusSent = false;
    uint32_t toolMask = 0;
    bool toolsProbed = false;
    int32_t refreshIntervalMs = 60000;
    int32_t smartIntervalSec = 3600;
    int32_t watchdogTimeout = 40;
    std::atomic<bool> watchdogEnabled{true};
    std::atomic<bool> watchdogRunning{false};
    bool dailyReportDue = true;
    std::string DailyLogTime = "1:00 AM";
    // Wall-clock seconds of the previous daily-report check (-1: none yet).
    int64_t lastDailyReportCheck = -1;
    std::atomic<bool> chipPresent{false};
    std::mutex chipMutex;
    bool sensorsEnabled = true;
    bool monitorInitialised = false;
    bool sensorRefreshRequested = false;
    CSystemInfo systemInfo;
    std::string passThroughDevice;
    bool SeenHotspare = false;
    std::set<int32_t> autoSpareSlots;
    int32_t StorageRows = -1;
    int32_t StorageCols = -1;
    std::string smartctlVersion;
    std::string storcliVersion;
    std::string twCliVersion;
    std::string selfTestToolVersion;

    // Folder of the bay-slot links that the disk scan reads (ends in "/").
    std::string diskBySlotDir = "/dev/disk/by-slot/";
    // Files that the host-drive mapping reads for the writable mounts.
    std::string filesystemsPath = "/proc/filesystems";
    std::string mtabPath = "/etc/mtab";
};
