// Saving a contact: the checks of OK, and the requests that carry every change to the server.
// An existing contact is sent at once; a new one first gets its reference from the server and
// is completed by the server's events (CreateNewContactItems ... AddNewNumberToDirectoryGroup).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <utility>

#include "common/controls/filter_align_edit.h"
#include "console/agent/qdx_agent.h"
#include "console/dialogs/update_contact_form.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_groups.h"
#include "console/model/directory_views.h"
#include "console/model/download_lists.h"
#include "console/model/invoke_ids.h"
#include "console/model/message_boxes.h"
#include "console/model/paging.h"
#include "console/model/settings.h"
#include "console/names/code_names.h"
#include "console/texts/message_text_globals.h"
#include "platform/text.h"
#include "platform/ui_text.h"

namespace console::dialogs {

using platform::ui::fromQt;

namespace {

constexpr const char* kCreate = "TUpdateContactForm.CreateNewContact";
constexpr const char* kNumber = "TUpdateContactForm.SendNumberToServer";
constexpr const char* kItem = "TUpdateContactForm.SendPropertyToServer";
constexpr const char* kGroup = "TUpdateContactForm.AddNewNumberToDirectoryGroup";
constexpr const char* kInfo = "TUpdateContactForm.UpdateContactInfo";

// The numbers of an existing contact in their sending order; a new contact's after the main
// extension.
constexpr int kAmendOrder[] = {4, 5, 1, 2, 3, 6, 7};
// Type 1 is left out because CreateNewContactNumbers puts it in front itself when it may be sent.
constexpr int kCreateOrder[] = {4, 5, 2, 3, 6, 7};

// Used as the return code when there is no agent or no invoke ID. It must differ from 0, which
// means success.
constexpr int32_t kNotSent = 1;

agent::TQDXAgent* agentOf() {
    return consoleContext().G_OperatorOBJ;
}
std::string trimmed(const QString& text) {
    return std::string(platform::trim(fromQt(text)));
}

// One request: the line before, the send, the line after. `send` gets the invoke ID to fill.
int32_t logged(const char* label, const std::string& call, const char* operation,
               const std::function<int32_t(agent::TQDXAgent&, int32_t&)>& send) {
    // Logged before the call, so that the request is on record even if the send throws or there is
    // no agent.
    GP_LogFields({label, call});
    int32_t id = 0;
    agent::TQDXAgent* a = agentOf();
    const int32_t rc = a ? send(*a, id) : kNotSent;
    GP_LogFields(
        {label, std::string(operation) + " - " + ReturnCodeName(rc), "Invoke: " + std::to_string(id)});
    // Callers take only a negative result as failure, so an ID of 0 is not an error.
    if (rc == 0)
        return id;
    return -1;
}

void informFailure() {
    if (ConsoleMessageBoxes* boxes = consoleContext().Services.messageBoxes)
        boxes->ShowInformation(strMSG_FAILED_SEND_CONTACT_AMEND, mbOK);
}

std::string join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty())
            out += ",";
        out += p;
    }
    return out;
}

} // namespace

// ---- OK and Cancel -------------------------------------------------------------------------

void TUpdateContactForm::OKButtonClick() {
    // With nothing modified the dialog just closes. An existing contact closes it once its
    // requests have gone out. For a new contact it stays open after the first request, until
    // AddNewNumberToDirectoryGroup closes it.
    try {
        if (!Modified) {
            done(static_cast<int>(ModalResult::mrOk));
            return;
        }
        if (IsNewContact) {
            CreateNewContact();
            return;
        }
        if (ApplyChanges())
            done(static_cast<int>(ModalResult::mrOk));
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.OKButtonClick", e.what());
    }
}

void TUpdateContactForm::CancelButtonClick() {
    done(static_cast<int>(ModalResult::mrCancel));
}

// ---- checks --------------------------------------------------------------------------------

bool TUpdateContactForm::ValidateChanges() {
    // Goes from the names to the extension to the other numbers and stops at the first refusal,
    // which is given the tab and the field concerned. Nothing is sent from here.
    try {
        setBusy(true);
        const std::string first = trimmed(FieldOf("FIRST_NAME")->Edit->text());
        const std::string last = trimmed(FieldOf("LAST_NAME")->Edit->text());
        const std::string company = trimmed(FieldOf("COMPANY_NAME")->Edit->text());
        // A company alone is enough, and so is a first name with a last name. A blank first name
        // without a company fails the first check, and a first name alone fails the second. An
        // existing contact with untouched details skips both, so that a change of numbers alone is
        // not held up by its names.
        if (DetailsChanged || IsNewContact) {
            if (first.empty() && company.empty()) {
                refusal(ContactTabSheet, FieldOf("FIRST_NAME")->Edit, strMUST_ENTER_NAME_OR_COMPANY);
                return false;
            }
            if (!first.empty() && last.empty()) {
                refusal(ContactTabSheet, FieldOf("LAST_NAME")->Edit, strMUST_ENTER_LAST_NAME);
                return false;
            }
        }
        if (ContactType == 1) {
            TFilterAlignEdit* ext = Numbers[1].Edit;
            const std::string number = trimmed(ext->text());
            if (number.empty()) {
                refusal(NumbersTabSheet, ext, strMUST_ENTER_EXTENSION_NO);
                return false;
            }
            if (!GP_IsInternalNumber(number)) {
                const agent::TQDXAgent* a = agentOf();
                // Without an agent the digits count as 0, which leads to the message about the
                // system setup. With 4 the text names a maximum of 4 digits, and 1 takes the
                // singular word.
                const int digits = a ? a->P().InternalDeviceDigits : 0;
                const std::string text =
                    digits == 0 ? strYOUR_SYSTEM_SETUP_INCORRECTLY + "\r\r" + strPLZ_CONTACT_ADMIN
                                : strTHE_EXTENSION_NUMBER + " " + strCAN_ONLY_BE_A_MAXIMUM + " " +
                                      std::to_string(digits) + " " +
                                      (digits == 1 ? strDIGIT_STRING : strDIGITS_STRING) + strLONG;
                refusal(NumbersTabSheet, ext, text);
                return false;
            }
            // A duplicate brings up a question, not a refusal. A change to the information texts
            // alone does not bring it up.
            if ((DetailsChanged || NumbersChanged || IsNewContact) &&
                ContactAlreadyExists(number, first, last)) {
                // Busy is lifted while the question waits for the operator and set again only
                // after a yes. Another answer, or no message box service, ends the save.
                setBusy(false);
                const std::string text = strCONTACT_ALREADY_EXISTS_WITH_THIS_TEXT + " " +
                                         columnDisplayName(Numbers[1].Column, "Main Extension") + ", " +
                                         columnDisplayName(FieldOf("FIRST_NAME")->Column, "First Name") +
                                         " " + strAND_TEXT + " " +
                                         columnDisplayName(FieldOf("LAST_NAME")->Column, "Last Name") +
                                         ".\r\r" + strSURE_TO_CONTINUE;
                ConsoleMessageBoxes* boxes = consoleContext().Services.messageBoxes;
                if (!boxes || boxes->ShowQuestion(strDUPLICATE_ENTRY_TEXT, text, mbYes | mbNo | mbCancel,
                                                  mbNo) != ModalResult::mrYes)
                    return false;
                setBusy(true);
            }
        }
        // A new contact is judged by the type chosen in the dialog, an existing one by the type it
        // already has.
        const bool external = IsNewContact ? ContactType == 2 : Contact && Contact->Type == 2;
        if ((NumbersChanged || IsNewContact) && external) {
            bool any = false;
            // Type 7 is sent with the others but does not count here, so a contact with nothing
            // but that number is refused.
            for (int type : {4, 5, 2, 3, 6})
                any = any || !trimmed(Numbers[static_cast<size_t>(type)].Edit->text()).empty();
            if (!any) {
                refusal(NumbersTabSheet, Numbers[4].Edit, strMUST_ENTER_ATLEAST_ONE_CONTACT);
                return false;
            }
        }
        setBusy(false);
        return true;
    } catch (const std::exception& e) {
        setBusy(false);
        EXCEPTION("TUpdateContactForm.ValidateChanges", e.what());
        return false;
    }
}

bool TUpdateContactForm::ContactAlreadyExists(const std::string& number, const std::string& first,
                                              const std::string& last) const {
    // A match needs the same number and, ignoring case, the same first and last name. Without
    // directory views there is nothing to compare with and the answer is no.
    TConsoleContext& c = consoleContext();
    if (!c.G_DirectoryViews)
        return false;
    const TCustomSearchList& index = c.G_DirectoryViews->InternalView.NumberIndex;
    // Starts at the nearest entry, with a negative result raised to 0, and goes on while the
    // number stays the same. This relies on equal numbers lying next to each other in the index.
    for (int i = std::max(0, index.FindNearest(number)); i >= 0 && i < index.Count(); ++i) {
        auto* line = index.ObjectAs<TDisplayObject>(i);
        if (!line || platform::trim(line->GetNumber()) != number)
            break;
        const TContactDetails* other = line->Contact;
        // The contact being edited is passed over, as it would otherwise count as its own
        // duplicate.
        if (other && other != Contact &&
            platform::equalsIgnoreCase(platform::trim(other->Value(ContactField::FIRST_NAME)), first) &&
            platform::equalsIgnoreCase(platform::trim(other->Value(ContactField::LAST_NAME)), last))
            return true;
    }
    return false;
}

// ---- the two roads -------------------------------------------------------------------------

bool TUpdateContactForm::ApplyChanges() {
    // Items go first, then numbers, then the information texts. A failed item does not hold back
    // the numbers, but a failed number ends the run before the information is tried. Modified is
    // cleared only when each part has gone out.
    try {
        if (!ValidateChanges())
            return false;
        const std::string ref = Contact->ContactRef;
        // A request that could not be handed over keeps its flag, so that the next OK sends
        // again and the dialog stays open with the message shown.
        bool sent = true;
        if (DetailsChanged) {
            if (UpdateContactItems(ref))
                DetailsChanged = false;
            else
                sent = false;
        }
        if (NumbersChanged) {
            // The type is the index into both NumberSlots and Numbers, so each edit field meets
            // the phone entry it was filled from.
            for (int type : kAmendOrder) {
                if (type == 1 && ContactType != 1)
                    continue;
                if (!SendNumberToServer(ref, NumberSlots[static_cast<size_t>(type)],
                                        trimmed(Numbers[static_cast<size_t>(type)].Edit->text()), type))
                    return false;
            }
            // Cleared only after the loop, because SendNumberToServer reads BLFChanged for the
            // numbers it amends.
            NumbersChanged = false;
            BLFChanged = false;
        }
        if (InfoChanged && !UpdateContactInfo(ref))
            sent = false;
        if (!sent)
            return false;
        Modified = false;
        return true;
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.ApplyChanges", e.what());
        return false;
    }
}

void TUpdateContactForm::CreateNewContact() {
    try {
        // One header per new contact: a second OK while the server has not answered, or after
        // it gave the reference, sends nothing.
        if (consoleInvokeIDs().AddContact != 0 || !NewContactRef.empty())
            return;
        if (!ValidateChanges())
            return;
        setBusy(true);
        // Only the type is sent, with an empty reference because there is none yet. Names, numbers
        // and information need the reference and follow in the later steps.
        const int32_t id = logged(kCreate, "AmendContactDetails(," + std::to_string(ContactType) + ",,,,)",
                                  "AmendContactDetails", [this](agent::TQDXAgent& a, int32_t& out) {
                                      return a.AmendContactDetails(out, "", ContactType, "", "", "", "", "");
                                  });
        if (id < 0) {
            setBusy(false);
            informFailure();
            return;
        }
        // The stored ID makes a second OK return at the top. Busy stays on after success and is
        // lifted by CreateNewContactNumbers behind the last number.
        consoleInvokeIDs().AddContact = id;
        DetailsChanged = false;
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.CreateNewContact", e.what());
    }
}

void TUpdateContactForm::CreateNewContactItems(const std::string& contactRef) {
    try {
        if (!IsNewContact || contactRef.empty())
            return;
        // The result is not used here, as SendContactItemToServer tells the operator itself when a
        // request does not go out.
        UpdateContactItems(contactRef);
        CreatedContactRef = contactRef;
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.CreateNewContactItems", e.what());
    }
}

void TUpdateContactForm::CreateNewContactNumbers(const std::string& contactRef) {
    try {
        if (!IsNewContact || contactRef.empty())
            return;
        std::vector<int> order;
        // The main extension of an internal contact goes first, and only if the settings allow
        // such additions. The order is then 1, 4, 5, 2, 3, 6, 7.
        if (consoleSettings().AllowInternalContactAdditions && ContactType == 1)
            order.push_back(1);
        order.insert(order.end(), std::begin(kCreateOrder), std::end(kCreateOrder));
        // A new contact has no phone entries, so null makes each filled number an addition and
        // blank ones are passed over. The first failure stops the rest.
        for (int type : order)
            if (!SendNumberToServer(contactRef, nullptr,
                                    trimmed(Numbers[static_cast<size_t>(type)].Edit->text()), type))
                return;
        setBusy(false);
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.CreateNewContactNumbers", e.what());
    }
}

void TUpdateContactForm::CreateNewContactInfo(const std::string& contactRef) {
    try {
        // UpdateContactInfo returns at once if the texts were not touched.
        if (IsNewContact && !contactRef.empty())
            UpdateContactInfo(contactRef);
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.CreateNewContactInfo", e.what());
    }
}

void TUpdateContactForm::AddNewNumberToDirectoryGroup(const std::string& numberRef, int numberType) {
    try {
        TConsoleContext& c = consoleContext();
        // Only the main extension of a new contact is put into groups. Each group found in
        // ConsoleAllocations gets the number, with Y or N from the check box, and entries without
        // a group are skipped.
        if (consoleSettings().AllowInternalContactAdditions && !numberRef.empty() && IsNewContact &&
            numberType == 1 && c.G_DownloadLists) {
            const char flag = IntBLFCheckBox->isChecked() ? 'Y' : 'N';
            const TCustomSearchList& allocations = c.G_DownloadLists->ConsoleAllocations;
            for (int i = 0; i < allocations.Count(); ++i) {
                auto* allocation = allocations.ObjectAs<TDirectoryGroupAlloc>(i);
                if (!allocation || !allocation->Group)
                    continue;
                const std::string group = allocation->Group->GroupRef;
                logged(kGroup,
                       "QDXAmendDirectoryGroupNumber(''," + join({group, numberRef, std::string(1, flag)}) +
                           ")",
                       "QDXAmendDirectoryGroupNumber", [&](agent::TQDXAgent& a, int32_t& id) {
                           return a.QDXAmendDirectoryGroupNumber(id, "", group, numberRef, flag);
                       });
            }
        }
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.AddNewNumberToDirectoryGroup", e.what());
    }
    // Last step of a new contact. It stands outside the try, so the dialog closes with OK also for
    // other number types, for an empty number reference and after an exception above.
    if (IsNewContact)
        done(static_cast<int>(ModalResult::mrOk));
}

// ---- numbers -------------------------------------------------------------------------------

bool TUpdateContactForm::SendNumberToServer(const std::string& contactRef, TPhoneDetails* phone,
                                            const std::string& text, int type) {
    try {
        if (contactRef.empty())
            return false;
        // Counts as success, so that the loops over the number types go on to the next one.
        if (Contact && Contact->Phones.IsTypeReadOnly(type)) {
            GP_LogFields({kNumber, "Phone type read only:" + std::to_string(type)});
            return true;
        }
        TInvokeIDs& ids = consoleInvokeIDs();
        int32_t id = 0;
        // The entry and the text decide what is sent. If the entry holds "200", then "201" amends
        // it, "200" only updates its directory groups and a blank text deletes it. Without an
        // entry a text is added as a new number, and a blank one sends nothing.
        if (phone) {
            if (!text.empty() && text != phone->NumberText) {
                id = logged(kNumber,
                            "QDXAmendContactNumber(" +
                                join({phone->PhoneRef, contactRef, std::to_string(phone->Type), text,
                                      phone->Description()}) +
                                ")",
                            "QDXAmendContactNumber", [&](agent::TQDXAgent& a, int32_t& out) {
                                return a.QDXAmendContactNumber(out, phone->PhoneRef, contactRef, phone->Type,
                                                               text, phone->Description());
                            });
                if (id >= 0) {
                    TInvokeIDs::AddPending(ids.AmendContactNumbers, id);
                    // A changed number updates its groups only when BLFChanged is set; an
                    // unchanged one does so each time.
                    if (BLFChanged)
                        UpdateDirGroupNo(phone);
                }
            } else if (!text.empty()) {
                UpdateDirGroupNo(phone);
            } else {
                id = logged(kNumber, "QDXDeleteContactNumber(" + phone->PhoneRef + ")",
                            "QDXDeleteContactNumber", [&](agent::TQDXAgent& a, int32_t& out) {
                                return a.QDXDeleteContactNumber(out, phone->PhoneRef);
                            });
                if (id >= 0)
                    TInvokeIDs::AddPending(ids.DeleteContactNumbers, id);
            }
        } else if (!text.empty()) {
            id = logged(kNumber,
                        "QDXAmendContactNumber(" + join({"", contactRef, std::to_string(type), text, ""}) +
                            ")",
                        "QDXAmendContactNumber", [&](agent::TQDXAgent& a, int32_t& out) {
                            return a.QDXAmendContactNumber(out, "", contactRef, type, text, "");
                        });
            if (id >= 0)
                TInvokeIDs::AddPending(ids.AddContactNumbers, id);
        }
        // The ID is still 0 when nothing had to be sent, and that passes as success.
        if (id < 0) {
            setBusy(false);
            informFailure();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.SendNumberToServer", e.what());
        return false;
    }
}

// Only a type 1 number carries the check box state, which is passed on for each of its group
// entries. A null phone is ignored.
void TUpdateContactForm::UpdateDirGroupNo(const TPhoneDetails* phone) {
    if (!phone || phone->Type != 1)
        return;
    for (int i = 0; i < phone->Groups.Count(); ++i)
        if (auto* entry = phone->Groups.ObjectAs<TDirectoryGroupNo>(i))
            GP_ModifyBLFState(entry, phone->PhoneRef, IntBLFCheckBox->isChecked());
}

// ---- items ---------------------------------------------------------------------------------

bool TUpdateContactForm::UpdateContactItems(const std::string& contactRef) {
    // Collects failures over all the calls below, so that one failed item does not stop the
    // others. It has to be reset first, or a failure of the last save would count again.
    sendFailed_ = false;
    for (const Field& f : Fields) {
        std::string value;
        if (f.Edit) {
            value = trimmed(f.Edit->text());
        } else {
            // A field without an edit is the region, and its combo entries carry a pointer to a
            // page location. No entry gives a blank value, which deletes a region stored before.
            auto* region = static_cast<TPageLocation*>(RegionComboBox->currentData().value<void*>());
            value = region ? std::string(platform::trim(region->RegionRef)) : std::string();
        }
        SendContactItemToServer(contactRef, value, fieldProperty(f), 1, f.Item);
    }
    UpdateKeywords(contactRef, DeletedKeywords, Keywords);
    UpdateKeywords(contactRef, DeletedAltFirstNames, AltFirstNames);
    UpdateKeywords(contactRef, DeletedAltLastNames, AltLastNames);
    UpdateKeywords(contactRef, DeletedAltDepartments, AltDepartments);
    // Both calls share one bin. The first empties it, whichever view the links came from, and the
    // second only has its rows left to send.
    UpdateAlternates(contactRef, DeletedAlternates, AssistantRows);
    UpdateAlternates(contactRef, DeletedAlternates, AlternateRowsList);
    return !sendFailed_;
}

bool TUpdateContactForm::UpdateKeywords(const std::string& contactRef, KeywordBin& removed,
                                        const KeywordLines& current) {
    // The flag is set aside so that the result speaks for this list alone, and is merged back at
    // the end. If an earlier list failed and this one went through, the method returns true while
    // sendFailed_ stays true.
    const bool failedBefore = std::exchange(sendFailed_, false);
    // Deletions go before the lines that remain. The blank value is what makes
    // SendContactItemToServer delete, and the keyword stays alive until the end of the pass
    // because its item is handed over by pointer.
    while (!removed.empty()) {
        std::unique_ptr<TKeyword> keyword = std::move(removed.back());
        removed.pop_back();
        SendContactItemToServer(contactRef, "", keyword->Item.Property, 0, &keyword->Item);
    }
    // The sequence is the position counted from 1. With "alpha" at 1 and "gamma" at 2, adding
    // "beta" sends "beta" as 2 and "gamma" again as 3, while "alpha" is unchanged and not sent.
    for (size_t i = 0; i < current.size(); ++i) {
        const TKeyword* keyword = current[i].Keyword.get();
        SendContactItemToServer(contactRef, current[i].Text, keyword ? keyword->Item.Property : nullptr,
                                static_cast<int>(i) + 1, keyword ? &keyword->Item : nullptr);
    }
    const bool sent = !sendFailed_;
    sendFailed_ = sendFailed_ || failedBefore;
    return sent;
}

bool TUpdateContactForm::UpdateAlternates(const std::string& contactRef,
                                          std::vector<std::unique_ptr<TAlternateContactDetails>>& removed,
                                          const AlternateRows& rows) {
    // Treats the flag and the bin as UpdateKeywords does; the value sent is the reference of the
    // linked contact.
    const bool failedBefore = std::exchange(sendFailed_, false);
    while (!removed.empty()) {
        std::unique_ptr<TAlternateContactDetails> link = std::move(removed.back());
        removed.pop_back();
        SendContactItemToServer(contactRef, "", link->Item->Property, 0, link->Item.get());
    }
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const TAlternateContactDetails* link = rows.Rows[i].Link.get();
        // A row without a linked contact is not sent but still uses its position, so the row after
        // it keeps its own number.
        if (link && link->LinkedContact)
            SendContactItemToServer(contactRef, link->LinkedContact->ContactRef, link->Item->Property,
                                    static_cast<int>(i) + 1, link->Item.get());
    }
    const bool sent = !sendFailed_;
    sendFailed_ = sendFailed_ || failedBefore;
    return sent;
}

bool TUpdateContactForm::SendContactItemToServer(const std::string& contactRef, const std::string& value,
                                                 TContactProperty* property, int sequence,
                                                 const TContactItemDetails* item) {
    try {
        if (contactRef.empty())
            return false;
        // Returns false but leaves sendFailed_ alone, so a read-only item does not make the whole
        // save count as failed.
        if (item && item->IsReadOnly()) {
            GP_LogFields({kItem, "Item read Only:" + (property ? property->PropertyRef : std::string())});
            return false;
        }
        int32_t rc = 0;
        if (value.empty()) {
            // A blank value with nothing stored needs no request, as with a keyword item that has
            // neither value nor reference.
            if (!item || (item->Value.empty() && item->ItemRef.empty()))
                return true;
            GP_LogFields({kItem});
            rc = GP_DeleteContactItemFromServer(item);
        } else {
            // Compares with the value the item was loaded with, not with the edited text. A
            // replaced keyword therefore differs and is sent, and so is an unchanged one that has
            // moved to another position.
            if (item && item->Sequence == sequence && item->Value == value)
                return true;
            const std::string itemRef = item ? item->ItemRef : std::string();
            const std::string propertyRef = property ? property->PropertyRef : std::string();
            const int32_t id =
                logged(kItem,
                       "AmendContactItem(" +
                           join({itemRef, contactRef, propertyRef, value, std::to_string(sequence)}) + ")",
                       "AmendContactItem", [&](agent::TQDXAgent& a, int32_t& out) {
                           return a.AmendContactItem(out, itemRef, contactRef, propertyRef, value, sequence);
                       });
            if (id >= 0)
                TInvokeIDs::AddPending(consoleInvokeIDs().ContactItemInvokes(), id);
            rc = id < 0 ? kNotSent : 0;
        }
        if (rc != 0) {
            setBusy(false);
            informFailure();
            // UpdateContactItems learns of the failure only through this flag, as it does not look
            // at the single results.
            sendFailed_ = true;
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        sendFailed_ = true;
        EXCEPTION("TUpdateContactForm.SendContactItemToServer", e.what());
        return false;
    }
}

bool TUpdateContactForm::UpdateContactInfo(const std::string& contactRef) {
    if (!InfoChanged)
        return true;
    try {
        TContactInfoList* info = Contact ? &Contact->InfoList() : nullptr;
        const bool absentReadOnly = info && info->IsAbsentMessageReadOnly();
        const bool notesReadOnly = info && info->IsNotesReadOnly();
        const std::string absent(platform::trim(fromQt(AbsentMessageMemo->toPlainText())));
        const std::string notes(platform::trim(fromQt(InformationMemo->toPlainText())));
        int32_t id = 0;
        // Both texts travel together under InfoRef. If both are blank and neither is read only,
        // the stored information is deleted; otherwise one request carries both. If both are read
        // only nothing is sent, the ID stays 0 and the change flag is cleared.
        if (!absentReadOnly && !notesReadOnly && absent.empty() && notes.empty() && !InfoRef.empty()) {
            id = logged(kInfo, "QDXDeleteContactInformation(" + InfoRef + ")", "QDXDeleteContactInformation",
                        [&](agent::TQDXAgent& a, int32_t& out) {
                            return a.QDXDeleteContactInformation(out, InfoRef);
                        });
        } else if (!(absentReadOnly && notesReadOnly)) {
            id = logged(kInfo,
                        "QDXAmendContactInformation(" + join({InfoRef, contactRef, absent, notes}) + ")",
                        "QDXAmendContactInformation", [&](agent::TQDXAgent& a, int32_t& out) {
                            return a.QDXAmendContactInformation(out, InfoRef, contactRef, absent, notes);
                        });
        }
        if (id < 0) {
            informFailure();
            return false;
        }
        // An ID of 0 must not overwrite the one kept from an earlier request.
        if (id > 0)
            consoleInvokeIDs().ContactInfoUpdate = id;
        InfoChanged = false;
        return true;
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.UpdateContactInfo", e.what());
        return false;
    }
}

} // namespace console::dialogs
