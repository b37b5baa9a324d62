// The directory import wizard's pages and lists.
#include "admin/import/dir_import_wizard.h"

#include <algorithm>
#include <exception>

#include "admin/base/caption_lists.h"
#include "admin/base/gen_proc.h"
#include "admin/import/dir_export.h"
#include "admin/import/import_workbook.h"
#include "admin/import/xls_writer.h"
#include "platform/text.h"

namespace admin {

// Keeps the state of a page-by-page import wizard and writes the workbook template that a user can
// fill in. Next and Previous walk the pages along one of two paths, chosen by NewFile, while the
// list methods shift captions between Available and Selected. InitialiseWizard has to run first,
// as it fills both lists. When Next returns true, the outcome is in MatchingCaptions, Workbook and
// TransferRequested. The template is a single row of the export headings, whatever fields are
// selected.
bool WriteImportTemplate(const std::string& path, std::string* error) {
    return WriteXlsWorkbook(path, kImportSheetName,
                            {std::vector<std::string>(kExportHeadings, kExportHeadings + kExportColumnCount)},
                            error);
}

void TImportWizard::InitialiseWizard() {
    TransferRequested = false;
    Page = kIntroduction;
    Available.assign(ContactFieldCaptions.begin(), ContactFieldCaptions.end());
    Selected.clear();
    // Works only once Available is filled, since a caption that is not there is not moved.
    AddFields({RequiredContactFields.begin(), RequiredContactFields.end()});
    Description = kNewFileDescription;
}

// Moves the captions listed in only, or all of them when it is null, and leaves both lists sorted.
// With from {C, A, B}, to {B} and only {B, C}, the result is from {A} and to {B, C}: the duplicate
// B leaves from but is not added twice.
void TImportWizard::move(std::vector<std::string>& from, std::vector<std::string>& to,
                         const std::vector<std::string>* only) {
    for (auto it = from.begin(); it != from.end();) {
        if (only == nullptr || std::find(only->begin(), only->end(), *it) != only->end()) {
            if (std::find(to.begin(), to.end(), *it) == to.end())
                to.push_back(*it);
            it = from.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(from.begin(), from.end());
    std::sort(to.begin(), to.end());
}

void TImportWizard::setListButtons() {
    AddEnabled = AddAllEnabled = !Available.empty();
    RemoveEnabled = RemoveAllEnabled = !Selected.empty();
}

void TImportWizard::AddFields(const std::vector<std::string>& captions) {
    move(Available, Selected, &captions);
    setListButtons();
}
void TImportWizard::AddAllFields() {
    move(Available, Selected, nullptr);
    setListButtons();
}
void TImportWizard::RemoveFields(const std::vector<std::string>& captions) {
    move(Selected, Available, &captions);
    setListButtons();
}
void TImportWizard::RemoveAllFields() {
    move(Selected, Available, nullptr);
    setListButtons();
}

void TImportWizard::SourceChosen(bool newFile) {
    NewFile = newFile;
    Description = newFile ? kNewFileDescription : kExistingFileDescription;
}

void TImportWizard::FileNameChanged(const std::string& text) {
    FileName = text;
    NextEnabled = !text.empty();
}

void TImportWizard::SaveFileLocationChanged(const std::string& text) {
    SaveFileLocation = text;
    NextEnabled = !text.empty();
}

void TImportWizard::makeTemplate() {
    CancelEnabled = PreviousEnabled = false;
    // While this is set, Next returns at once, so a call arriving during the write cannot start a
    // second one.
    Waiting = true;
    try {
        // A MakeTemplate callback replaces both the writing and the opening; otherwise OpenForUser
        // runs only after a successful write.
        if (MakeTemplate) {
            MakeTemplate(SaveFileLocation);
        } else {
            std::string error;
            if (!WriteImportTemplate(SaveFileLocation, &error))
                LogException("TDirectoryImportWizard.OpenExcelApplicationForUser", error);
            else if (OpenForUser)
                OpenForUser(SaveFileLocation);
        }
    } catch (const std::exception& e) {
        LogException("TDirectoryImportWizard.OpenExcelApplicationForUser", e.what());
    }
    // Also after a failure the wizard can still be finished or cancelled.
    Waiting = false;
    CancelEnabled = true;
}

// Returns true only when the wizard is finished. An existing file takes four calls from the
// introduction; a new file takes five, because the first call on the matching page writes the
// template and stays there.
bool TImportWizard::Next() {
    if (Waiting)
        return false;
    PreviousEnabled = BrowseEnabled = true;
    switch (Page) {
    case kIntroduction:
        Page = kSelectSource;
        break;
    case kSelectSource:
        if (NewFile) {
            Page = kSaveFile;
            // NextEnabled is shared by the pages, so it is worked out again from the path this
            // page holds.
            NextEnabled = !SaveFileLocation.empty();
        } else {
            Page = kBrowseFile;
            NextEnabled = !FileName.empty();
        }
        break;
    case kBrowseFile:
        Page = kContactMatching;
        NextCaption = "Fini&sh";
        break;
    case kSaveFile:
        Page = kContactMatching;
        break;
    default:
        if (!NewFile) {
            MatchingCaptions = Selected;
            TransferRequested = true;
            Workbook = FileName;
            return true;
        }
        // The caption doubles as state: "&Next" here means the template has not been written yet.
        if (platform::trim(NextCaption) == "&Next") {
            SaveFileEnabled = PreviousEnabled = false;
            makeTemplate();
            Workbook = SaveFileLocation;
            NextCaption = "Fini&sh";
            return false;
        }
        PreviousEnabled = false;
        MatchingCaptions = Selected;
        TransferRequested = true;
        return true;
    }
    setListButtons();
    return false;
}

void TImportWizard::Previous() {
    PreviousEnabled = true;
    switch (Page) {
    case kIntroduction:
        break;
    case kSelectSource:
        PreviousEnabled = false;
        Page = kIntroduction;
        break;
    case kBrowseFile:
    case kSaveFile:
        Page = kSelectSource;
        break;
    default:
        Page = NewFile ? kSaveFile : kBrowseFile;
        SaveFileEnabled = true;
        break;
    }
    // Going back restores "&Next", which Next relies on to write the template again for a new
    // file.
    NextCaption = Page == kContactMatching ? "Fini&sh" : "&Next";
    NextEnabled = true;
}

} // namespace admin
