// The gateway editor's "Keyword Fields" sub-page: which contact fields the directory's keyword
// search looks into, as the contact properties' keyword flags.
#include <algorithm>

#include "admin/editors/editor_boxes.h"
#include "admin/gateway/ctgateway.h"
#include "admin/gateway/ctgateway_directory.h"

#include "platform/text.h"

namespace admin {

using editor_detail::trimmed;

const std::vector<TKeywordField> kKeywordFields = {
    {"First Name", "FIRST_NAME"},
    {"Last Name", "LAST_NAME"},
    {"Company Name", "COMPANY_NAME"},
    {"Middle Name", "MIDDLE_NAME"},
    {"Title", "TITLE"},
    {"Job Title", "JOB_TITLE"},
    {"Initial", "INITIALS"},
    {"User Field 1", "USER_FIELD_1"},
    {"User Field 2", "USER_FIELD_2"},
    {"User Field 3", "USER_FIELD_3"},
    {"Company Section", "COMPANY_SECTION"},
    {"Room Name", "ROOM_NAME"},
    {"Location", "LOCATION"},
    {"Cost Centre", "COST_CENTER"},
    {"Department", "DEPARTMENT"},
    {"Home Address Line 1", "HOME_ADDRESS_LINE_1"},
    {"Home Address Line 2", "HOME_ADDRESS_LINE_2"},
    {"Home Address Line 3", "HOME_ADDRESS_LINE_3"},
    {"Home Address Line 4", "HOME_ADDRESS_LINE_4"},
    {"Home Post Code", "HOME_POSTCODE"},
    {"Extension", "INTNL"},
    {"Mobile", "MOBLE"},
    {"Home", "HOME"},
    {"Business Phone", "BUSN1"},
    {"Fax", "FAX"},
    {"Alternate Extension 2", "INTN2"},
    {"Alternate Extension 3", "INTN3"},
    {"Alternate Extension 4", "INTN4"},
    {"Pager", "PAGER"},
    {"Email", "EMAIL"},
    {"Alternate First Name", "ALTERNATE_FIRST_NAME"},
    {"Alternate Last Name", "ALTERNATE_LAST_NAME"},
    {"Alternate Department", "ALTERNATE_DEPARTMENT"},
};

namespace {

std::string propertyOf(const std::string& caption) {
    for (const TKeywordField& f : kKeywordFields)
        if (caption == f.Caption)
            return f.Property;
    return {};
}

// The list boxes are sorted.
void sortCaptions(std::vector<std::string>& list) {
    std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return platform::upperCase(a) < platform::upperCase(b);
    });
}

void moveCaptions(const std::vector<std::string>& captions, std::vector<std::string>& from,
                  std::vector<std::string>& to) {
    for (const std::string& c : captions) {
        const auto at = std::find(from.begin(), from.end(), c);
        if (at == from.end())
            continue;
        from.erase(at);
        to.push_back(c);
    }
    sortCaptions(to);
}

} // namespace

void TGatewayDirectory::setKeywordsChanged(bool changed) {
    editor_.KeywordFieldsPending = changed;
}

bool TGatewayDirectory::KeywordFieldsChanged() const {
    return editor_.KeywordFieldsPending;
}

void TGatewayDirectory::ShowKeywordFields() {
    AvailableFields.clear();
    DisplayedFields.clear();
    const TQDXContactPropertiesList& properties = editor_.Graph()->ContactProperties;
    for (const TKeywordField& f : kKeywordFields) {
        const bool set = platform::upperCase(properties.GetKeywordSearchInd(f.Property)) == "Y";
        (set ? DisplayedFields : AvailableFields).push_back(f.Caption);
    }
    sortCaptions(AvailableFields);
    sortCaptions(DisplayedFields);
    setKeywordsChanged(false);
}

void TGatewayDirectory::MoveToKeywords(const std::vector<std::string>& captions) {
    moveCaptions(captions, AvailableFields, DisplayedFields);
    setKeywordsChanged(true);
}

void TGatewayDirectory::MoveToAvailable(const std::vector<std::string>& captions) {
    moveCaptions(captions, DisplayedFields, AvailableFields);
    setKeywordsChanged(true);
}

void TGatewayDirectory::UpdateKeywordFields() {
    TQDXContactPropertiesList& properties = editor_.Graph()->ContactProperties;
    auto set = [&](const std::string& caption, const char* flag) {
        // A field whose property the database does not have changes nothing.
        if (TQDXContactProperties* p = properties.FindByName(trimmed(propertyOf(caption))))
            p->KeywordSearchInd = flag;
    };
    for (auto it = AvailableFields.rbegin(); it != AvailableFields.rend(); ++it)
        set(*it, "N");
    for (auto it = DisplayedFields.rbegin(); it != DisplayedFields.rend(); ++it)
        set(*it, "Y");
    setKeywordsChanged(false);
    editor_.MarkModified();
}

void TGatewayDirectory::LoadKeywordSearchFields() {
    keywordSearchFields_.clear();
    for (const auto& p : editor_.Graph()->ContactProperties)
        if (platform::upperCase(trimmed(p->KeywordSearchInd)) == "Y")
            keywordSearchFields_.push_back(p->PropertyName);
}

} // namespace admin
