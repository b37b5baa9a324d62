// The directory import wizard without its widgets: five pages (introduction, source, an existing
// workbook, a new one, the matching fields), the states of its buttons and lists, and its
// results (a workbook and the chosen matching captions). A new workbook is the template: the
// header row alone, written by the .xls writer and opened for the user to fill in. Qt-free; see
// docs/admin.md "The directory import". Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace admin {

class TImportWizard {
public:
    enum Page { kIntroduction, kSelectSource, kBrowseFile, kSaveFile, kContactMatching };

    // Centred, nothing requested, page 0, the captions offered with First Name, Last Name and
    // Device chosen.
    void InitialiseWizard();

    // "&Next" / "Fini&sh": true when the wizard closes (the transfer requested).
    bool Next();
    void Previous();
    // Nothing requested; the wizard closes.
    void Cancel() { TransferRequested = false; }
    void SourceChosen(bool newFile);
    void FileNameChanged(const std::string& text);
    void SaveFileLocationChanged(const std::string& text);

    // The four move buttons; `captions` the selected entries of the source list.
    void AddFields(const std::vector<std::string>& captions);
    void AddAllFields();
    void RemoveFields(const std::vector<std::string>& captions);
    void RemoveAllFields();

    // Writes the header-only template and lets the user fill it in; returns when the user has
    // finished (the view shows the waiting panel meanwhile). The default writes the template
    // with WriteXlsWorkbook and calls OpenForUser.
    std::function<void(const std::string& path)> MakeTemplate;
    // Opens the written template for the user and waits until the user is done (the view's).
    std::function<void(const std::string& path)> OpenForUser;

    int Page = kIntroduction;
    bool NewFile = true;
    std::string FileName, SaveFileLocation, Description;
    std::string NextCaption = "&Next";
    bool NextEnabled = true, PreviousEnabled = false, BrowseEnabled = true, SaveFileEnabled = true,
         CancelEnabled = true, Waiting = false;
    std::vector<std::string> Available, Selected; // both kept sorted
    bool AddEnabled = false, AddAllEnabled = false, RemoveEnabled = false, RemoveAllEnabled = false;

    // The results.
    bool TransferRequested = false;
    std::string Workbook;
    std::vector<std::string> MatchingCaptions;

private:
    void move(std::vector<std::string>& from, std::vector<std::string>& to,
              const std::vector<std::string>* only);
    void setListButtons();
    void makeTemplate();
};

// The template: the 54 captions of row 1 of "Sheet1", written by the .xls writer. False with
// `error` set when it could not be written.
bool WriteImportTemplate(const std::string& path, std::string* error);

inline constexpr const char* kNewFileDescription =
    "Select this option if you like to create the template file, where you can fill directory information.";
inline constexpr const char* kExistingFileDescription =
    "Select this option if you have a Microsoft Excel Workbook file with directory information.";

} // namespace admin
