// The wallboard's keyed list: the programs' upper-cased keyed list as it stands (keys with a to z
// upper-cased, compared by unsigned byte value, equal keys in the order they were added). The
// list never owns its objects: Delete and Clear leave them to their owner. Main thread only.
#pragma once

#include "common/lists/upper_case_search_list.h"

namespace wallboard {

using console::TObject;

class TCustomSearchList : public console::TUpperCaseSearchList {};

} // namespace wallboard
