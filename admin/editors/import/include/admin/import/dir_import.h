// The directory import: a workbook laid out as the import template (the 54 captions of the
// export) is read, each row checked column by column, and merged into the gateway editor's graph
// row by row: a row whose matching fields find an internal contact updates it, any other row
// makes a new contact. Nothing empties the directory first. Qt-free; the progress window shows
// its counters and lines. See docs/admin.md "The directory import". Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/import/import_workbook.h"

namespace admin {

class TCTGatewayEditor;
class TContactDetails;
class TGatewayDirectory;
class TLDAPScheduler;
class TQDXStaticDetails;

// One row as read and checked.
struct TDirectoryItem {
    std::string Title, Initials, FirstName, MiddleName, LastName, Email, HomeAddress[4], HomePostCode,
        UserField[3], UserProfile, PIN, PickupExtension, Device, Monitored, Business1, Business2, Home, Fax,
        Mobile, Pager, CompanyName, RoomName, JobTitle, FullJobTitle, JobTitleRef, CompanySection, Location,
        CostCentre, Branch, Department, AlternateDevice[3], AssistantDevice, FullName, ContactInfo,
        AbsentMessage;
    std::vector<std::string> Keywords, AlternateBranches, AlternateDepartments, AlternateFirstNames,
        AlternateLastNames;
    std::string IconSetRef, AvailableIcon, UnavailableIcon, ForwardIcon, RingingInIcon;
    std::string CC, WebDirectoryIndicator, WebDirectoryExt, WindowsLoginName;
    bool Acd = false, Web = false;
};

// A line of the error list: image 0 a rejection, 1 "Property Ignored", 2 "Modified".
struct TImportLine {
    int ContactNo = 0;
    int Image = 0;
    std::string Description, Status;
};

// The column of each template caption in a sheet.
struct TImportColumns {
    int At[54] = {};
    // False with the first missing caption (in template order) when one is missing.
    static bool Map(const std::vector<std::string>& captions, TImportColumns& columns, std::string* missing);
};

// Steps 1 to 25 of a row's check against the graph's contact properties and directory structure.
// False when the row is rejected (its line added); warnings add their lines and the count.
bool CheckImportRow(const std::vector<std::string>& cells, const TImportColumns& columns,
                    const TQDXStaticDetails& graph, int contactNo, TDirectoryItem& item,
                    std::vector<TImportLine>& lines, int& warnings);

// The field key of a matching caption; empty for a caption that adds no condition.
std::string ImportMatchingKey(const std::string& caption);

inline constexpr const char* kImportUnableToOpen = "Unable to open the specfied file. ";
inline constexpr const char* kImportNotCompatible = "File is not compatible with the import utility";
inline constexpr const char* kImportNothingRead = "Directory Import: no row was read.";
// After "[field] ": a cell with characters the suite's texts cannot hold, stored with their
// nearest letters, or "?".
inline constexpr const char* kImportSubstituted =
    "holds characters that cannot be stored: saved with their nearest letters, or \"?\".";
inline constexpr const char* kImportAbortQuestion =
    "Warning!!! - if you terminate this import, the imported information cannot be reversed! - do you "
    "wish to continue? ";

class TDirectoryImport {
public:
    TDirectoryImport(TCTGatewayEditor& editor, TGatewayDirectory& directory);
    ~TDirectoryImport();
    TDirectoryImport(const TDirectoryImport&) = delete;
    TDirectoryImport& operator=(const TDirectoryImport&) = delete;

    // The workbook (trimmed) and the matching captions chosen in the wizard.
    void SetEnvironment(const std::string& fileName, const std::vector<std::string>& selectedCaptions);
    // The whole run. Calls OnRow before each row, where the view lets its buttons act.
    void PerformDataTransfer();
    // "&Abort": asks, and a Yes stops the run before its next row; "&Close" answers false (the
    // window closes).
    bool AbortClicked();

    // What the window shows.
    std::string ProgressLabel = "Directory Import: 0% completed with 0 error(s) and 0 warning(s).";
    int ProgressMax = 100, ProgressPosition = 0;
    std::vector<std::pair<std::string, std::string>> StatusLines;
    std::vector<TImportLine> Lines;
    std::string AbortCaption = "&Abort";
    bool AbortMessageShown = false;
    int Errors = 0, Warnings = 0;
    std::function<void()> OnRow;
    // Reads a row for the run; by default the row of the workbook read. A throw is a failed read.
    std::function<std::vector<std::string>(const TImportSheet::Row&)> ReadRow;

    const std::vector<std::string>& MatchingKeys() const { return keys_; }

private:
    void setStatus(int line, int value);
    void showProgress(int n, int count);
    TContactDetails* writeContact(const TDirectoryItem& item);
    void finishRow(const TDirectoryItem& item);
    std::string newRef(int kind) const;
    void setItem(TContactDetails& c, const char* property, const std::string& value);
    void setNumber(TContactDetails& c, const char* kind, const std::string& value);
    std::vector<std::string> matchingValues(const TDirectoryItem& item) const;

    TCTGatewayEditor& editor_;
    TGatewayDirectory& directory_;
    std::string fileName_;
    std::vector<std::string> keys_;
    bool abort_ = false;
};

} // namespace admin
