/*
 * Turns tw_cli's text into records, line by line. The two "show all" parsers keep flags for the
 * current section: headings open a table, short lines close whatever is open, and the open section
 * picks the reader for the line. ParseTwShow differs, as a dash line opens its table and an
 * enclosure word closes it. Keys land in optional fields, so a caller can tell a key that did not
 * occur from one that did.
 */
#include "raid/twcli_text.h"

#include <strings.h>

#include "storage/strconv.h"
#include "storage/tool_versions.h"

namespace {

// Short lines end the key block and the tables.
constexpr std::string::size_type kShortLine = 9;

// Policies: 1 when the value begins with "on", else 0.
int32_t IsOn(const std::string& value) {
    return TwBeginsWith(value, "on") ? 1 : 0;
}

// Port table headings begin with "Port" or "VPort".
bool IsPortHeading(const std::string& line) {
    // Position 1 skips the V of "VPort". The check for an empty line is needed because compare
    // throws when its position lies past the end.
    return TwBeginsWith(line, "Port") || (!line.empty() && line.compare(1, 4, "Port") == 0);
}

// Removes the first occurrence of a mark, wherever it stands.
void RemoveFirst(std::string& text, const char* mark) {
    const std::string::size_type at = text.find(mark);
    if (at != std::string::npos)
        text.erase(at, std::char_traits<char>::length(mark));
}

// A progress column such as "16%": the number without its "%" signs.
std::optional<int32_t> Percentage(const std::string& column) {
    // "16%" is reduced to "16" and converted; a column such as "-" gives no value, so the caller
    // can try the next one.
    if (column.empty() || column.back() != '%')
        return std::nullopt;
    std::string digits;
    for (char c : column) {
        if (c != '%')
            digits += c;
    }
    return StrToLong(digits);
}

// ---- /cN show all ----

void ReadControllerKey(const std::string& line, TwControllerRecord& record) {
    const std::string value = TwKeyValue(line);
    // Keys are sought anywhere in the line and the first match ends the chain, so a line sets one
    // field at most. Two wordings feed NumPhys and two feed NumDrives; if an output held both, the
    // later line would stand.
    if (Contains(line, "Driver Version"))
        record.DriverVersion = value;
    else if (Contains(line, "Model"))
        record.Model = value;
    else if (Contains(line, "Firmware Version"))
        record.FirmwareVersion = value;
    else if (Contains(line, "Serial Number"))
        record.SerialNumber = TrimWhiteSpace(value);
    else if (Contains(line, "Number of Ports"))
        record.NumPhys = StrToLong(value);
    else if (Contains(line, "Number of Drives"))
        record.NumDrives = StrToLong(value);
    else if (Contains(line, "JBOD Export Policy"))
        record.JBODExportPolicy = IsOn(value);
    else if (Contains(line, "Disk Spinup Policy"))
        record.DiskSpinupPolicy = StrToLong(value);
    else if (Contains(line, "Spinup Stagger Time Policy (sec)"))
        record.SpinupStaggerTime = StrToLong(value);
    else if (Contains(line, "Auto-Carving Policy"))
        record.AutoCarvingPolicy = IsOn(value);
    else if (Contains(line, "Auto-Carving Size"))
        record.AutoCarvingSize = StrToLong(TwFirstWord(value));
    else if (Contains(line, "Auto-Rebuild Policy"))
        record.AutoRebuildPolicy = IsOn(value);
    else if (Contains(line, "Controller Phys"))
        record.NumPhys = StrToLong(value);
    else if (Contains(line, "Active Drives"))
        record.NumDrives = StrToLong(TwFirstWord(value));
}

// In the phy layout the phy number is tried first. A "-" in that column fails the digits of phyRow
// and slotRow decides: a row with p3 and /c0/e0/slt5 gives word p3, number 5 and portNumber 3. In
// the plain layout p3 gives 3 for both numbers.
TwPortRow ReadPortRow(const std::string& line, bool phyLayout) {
    // Port, unit, size, size unit, drive type, then the phy number.
    static const CExtendedRegex phyRow(
        "(p[0-9]+) *[A-Za-z0-9-]+ *[A-Za-z0-9?-]+ *[0-9]+.[0-9]+ *[A-Z]+ *[A-Z]+ *([0-9]+) *");
    // No phy: the slot of the enclosure path (/c0/e0/slt5).
    static const CExtendedRegex slotRow("(p[0-9]+).*slt([0-9]+).*");
    static const CExtendedRegex portWord("p([0-9]+) *");

    TwPortRow row;
    std::vector<std::string> groups;
    if (phyLayout) {
        if (phyRow.Match(line, groups) || slotRow.Match(line, groups)) {
            row.word = groups[1];
            row.number = StrToLong(groups[2]);
        }
    } else {
        row.word = TwFirstWord(line);
        if (portWord.Match(row.word, groups))
            row.number = StrToLong(groups[1]);
    }
    // The word is empty when neither phy-layout pattern fitted; portNumber then keeps its -1.
    if (!row.word.empty() && portWord.Match(row.word, groups))
        row.portNumber = StrToLong(groups[1]);
    return row;
}

// ---- /cN/uM show all ----

void ReadUnitKey(const std::string& line, TwUnitRecord& record) {
    // The status test comes first, so a status line that also names a task sets Status alone. Task
    // lines are stored whole, because the controller's refresh compares them as text with the
    // former ones and logs those that differ.
    if (Contains(line, "status = "))
        record.Status = TwKeyValue(line);
    else if (Contains(line, "rebuilding"))
        record.RebuildLine = line;
    else if (Contains(line, "verifying"))
        record.VerifyLine = line;
    else if (Contains(line, "initializ"))
        record.InitLine = line;
    else if (Contains(line, "volume(s) = "))
        record.NumVolumes = StrToLong(TwKeyValue(line));
    else if (Contains(line, "serial number = "))
        record.SerialNumber = TrimWhiteSpace(TwKeyValue(line));
}

// Progress of the rows read so far: the unit's own row first, else the last
// sub-unit row that showed one.
struct UnitProgress {
    std::optional<int32_t> own;
    std::optional<int32_t> subUnit;
};

// Sorts one table row by its type column. For unit u0, "u0 RAID-5 VERIFYING - 16% - 64K 2793.96 W"
// sets Type RAID-5, Status VERIFYING and Size 2793; the fourth column holds no percentage, so the
// 16 comes from the fifth. Rows of other types, apart from volumes, change nothing.
void ReadUnitRow(std::string row, const std::string& unitWord, TwUnitRecord& record,
                 UnitProgress& progress) {
    // Eight columns: word, type, status, two progress columns, two not read,
    // the size in GB.
    static const CExtendedRegex unitRow(
        "([A-Za-z0-9[./.].%-]+) *([A-Za-z0-9[./.].%-]+) *([A-Za-z0-9[./.][.*.].%-]+) *"
        "([A-Za-z0-9[./.].%-]+) *([A-Za-z0-9[./.].%-]+) *([A-Za-z0-9[./.].%-]+) *"
        "([A-Za-z0-9[./.].%-]+) *([A-Za-z0-9[./.].%-]+) ");

    // Parentheses are outside the pattern's character classes, so a mark left in the row would
    // break the match or shift the columns.
    RemoveFirst(row, "(A)");
    RemoveFirst(row, "(P)");
    std::vector<std::string> groups;
    // Index 0 holds the whole match, so eight columns need nine groups. A row that does not fit is
    // dropped silently.
    if (!unitRow.Match(row, groups) || groups.size() < 9)
        return;
    const std::string& word = groups[1];
    const std::string& type = groups[2];

    if (Contains(type, "RAID") || Contains(type, "SPARE") || Contains(type, "SINGLE")) {
        std::optional<int32_t> percent = Percentage(groups[4]);
        if (!percent)
            percent = Percentage(groups[5]);
        if (word == unitWord) {
            record.Type = type;
            record.Status = groups[3];
            record.Size = StrToLong(groups[8]);
            if (percent)
                progress.own = percent;
        } else if (!unitWord.empty() && TwBeginsWith(word, (unitWord + "-").c_str())) {
            // A sub-unit of a nested array (u0-0 of a RAID-10): its type and
            // size are not the unit's, but its task is.
            if (percent)
                progress.subUnit = percent;
        }
        return;
    }
    // The length check turns the prefix comparison into an exact one that ignores case.
    if (type.size() == 6 && strncasecmp(type.c_str(), "Volume", 6) == 0) {
        TwVolumeRow volume;
        volume.word = word;
        volume.size = StrToLong(groups[8]);
        record.volumes.push_back(volume);
    }
}

}  // namespace

std::vector<std::string> ParseTwShow(const std::string& text) {
    std::vector<std::string> ids;
    bool inTable = false;
    for (const std::string& line : SplitLines(text)) {
        if (Contains(line, "---")) {
            inTable = true;
            continue;
        }
        if (!inTable || line.size() <= 1)
            continue;
        const std::string word = TwFirstWord(line);
        // An enclosure heading or a path such as /c0/e0 ends the controller rows. A later dash
        // line sets inTable again, so the rows after it are judged anew.
        if (Contains(word, "Enclosure") || Contains(word, "enclosure") ||
            Contains(word, "/e")) {
            inTable = false;
            continue;
        }
        // A line of blanks has no id; it would name the controller "/".
        if (word.empty())
            continue;
        ids.push_back(word);
    }
    return ids;
}

TwControllerRecord ParseTwControllerShowAll(const std::string& text) {
    TwControllerRecord record;
    // Text before the first heading or short line is the key block; once closed, it is not
    // reopened.
    bool keyBlock = true;
    bool unitTable = false;
    bool portTable = false;
    bool phyLayout = false;
    for (const std::string& line : SplitLines(text)) {
        // Tested before the length, so that a short rule of dashes does not close the table it
        // belongs to.
        if (TwBeginsWith(line, "---"))
            continue;
        if (line.size() <= kShortLine) {
            keyBlock = unitTable = portTable = false;
            continue;
        }
        if (TwBeginsWith(line, "Unit")) {
            unitTable = true;
            keyBlock = portTable = false;
            continue;
        }
        if (IsPortHeading(line)) {
            record.sawPortTable = true;
            // A further port heading discards the rows gathered so far, whereas the words of
            // several unit tables add up.
            record.ports.clear();
            portTable = true;
            keyBlock = unitTable = false;
            if (Contains(line, " Phy "))
                phyLayout = true;
            continue;
        }
        if (keyBlock)
            ReadControllerKey(line, record);
        else if (unitTable)
            record.unitWords.push_back(TwFirstWord(line));
        else if (portTable)
            record.ports.push_back(ReadPortRow(line, phyLayout));
    }
    return record;
}

TwUnitRecord ParseTwUnitShowAll(const std::string& text, const std::string& unitWord) {
    TwUnitRecord record;
    UnitProgress progress;
    bool keyBlock = true;
    bool table = false;
    for (const std::string& line : SplitLines(text)) {
        if (TwBeginsWith(line, "---"))
            continue;
        // Here the heading is tested before the length, so even a bare "Unit" opens the table.
        if (TwBeginsWith(line, "Unit")) {
            table = true;
            keyBlock = false;
            continue;
        }
        if (line.size() <= kShortLine) {
            keyBlock = table = false;
            continue;
        }
        if (keyBlock)
            ReadUnitKey(line, record);
        else if (table)
            ReadUnitRow(line, unitWord, record, progress);
    }
    // Chosen after the loop, so the order of the rows does not matter: an own 16 beats a
    // sub-unit's 40, the 40 stands if the own row shows none, and without either Percent stays -1.
    if (progress.own)
        record.Percent = *progress.own;
    else if (progress.subUnit)
        record.Percent = *progress.subUnit;
    return record;
}
