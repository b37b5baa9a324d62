#include "console/model/call_model_links.h"

namespace console {

namespace {
CallModelLinks gDefaults;
CallModelLinks* gLinks = &gDefaults;
} // namespace

CallModelLinks& callModelLinks() {
    return *gLinks;
}

void SetCallModelLinks(CallModelLinks* links) {
    gLinks = links ? links : &gDefaults;
}

} // namespace console
