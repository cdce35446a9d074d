/*
 * Reads one tw_cli unit and words its status. Refresh runs the tool on the unit's path, copies the
 * values the parser found into the object and hands the volume rows to MergeVolumes, which brings
 * the kept list into line. GetStatusText then works from the Status and Percent that the last read
 * left behind, without running the tool itself.
 */
#include "raid/tw_unit.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "exec/command.h"
#include "plugin/host_channel.h"
#include "raid/twcli_text.h"
#include "storage/merge.h"

namespace {

// Set after the first failed unit query of the process; never reset.
bool unitQueryFailureLogged = false;

// The unit's own word in its table (u0 of /c0/u0).
std::string UnitWord(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EqualsNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Both must end together: "OK" against "OK*" stops at index 2 with the literal not yet at its
    // end, so the two differ.
    return i == a.size() && b[i] == '\0';
}

}  // namespace

CTwUnit::CTwUnit(const std::string& path) : CRaidUnit(path) {}

CTwUnit::~CTwUnit() = default;

int CTwUnit::Refresh() {
    if (Name.empty())
        return 0;
    std::string output;
    CCommand command;
    if (command.Run(output, "tw_cli", Name.c_str(), "show", "all", nullptr) != 0) {
        if (!unitQueryFailureLogged) {
            unitQueryFailureLogged = true;
            HostLog(kLogError, "'%s show all' Command execution failed", Name.c_str());
        }
        // A failed run leaves the fields and the volume list as they were; its 0 looks the same as
        // a run without changes.
        return 0;
    }

    const TwUnitRecord record = ParseTwUnitShowAll(output, UnitWord(Name));
    // A key the output lacks keeps the value of the earlier read. Percent below is the exception
    // and falls back to -1.
    if (record.Status) Status = *record.Status;
    if (record.RebuildLine) RebuildLine = *record.RebuildLine;
    if (record.VerifyLine) VerifyLine = *record.VerifyLine;
    if (record.InitLine) InitLine = *record.InitLine;
    if (record.NumVolumes) NumVolumes = *record.NumVolumes;
    if (record.SerialNumber) SerialNumber = *record.SerialNumber;
    if (record.Type) Type = *record.Type;
    if (record.Size) Size = *record.Size;
    // No percentage in the table: the task has ended.
    Percent = record.Percent;

    std::vector<std::shared_ptr<CTwVolume>> read;
    for (const TwVolumeRow& row : record.volumes) {
        auto volume = MakeTwVolume(row.word);
        volume->UnitName = Name;
        volume->Size = row.size;
        read.push_back(volume);
    }
    return MergeVolumes(read, volumes);
}

bool CTwUnit::GetStatusText(std::string& text) {
    std::string status = Status;
    // An empty status does not alarm. A status outside the four listed does, REBUILDING for
    // example.
    const bool alarmed = !Status.empty() && !EqualsNoCase(Status, "OK") &&
                         !EqualsNoCase(Status, "OK*") && !EqualsNoCase(Status, "Verifying") &&
                         !EqualsNoCase(Status, "Verify-Paused");
    // The cast turns -1 into 4294967295, so one comparison rejects both a missing percentage and
    // one above 100. VERIFYING at 16 becomes "VERIFYING (16% Complete) ".
    if (static_cast<uint32_t>(Percent) <= 100) {
        char progress[32];
        std::snprintf(progress, sizeof progress, " (%d%% Complete) ", static_cast<int>(Percent));
        status += progress;
    }
    text = status;
    return alarmed;
}

int CTwUnit::MergeVolumes(const std::vector<std::shared_ptr<CTwVolume>>& read,
                          std::vector<std::shared_ptr<CTwVolume>>& listed) {
    return MergeInventory(read, listed, MatchesNamePrefix,
                          [](CTwVolume&, const CTwVolume&) {});
}

std::shared_ptr<CTwUnit> MakeTwUnit(const std::string& path) {
    return std::make_shared<CTwUnit>(path);
}
