// Helpers shared by the settings dialog's sources. Main thread only.
#pragma once

#include <QComboBox>
#include <QVariant>

#include <exception>
#include <string>

#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/display_columns.h"
#include "console/model/settings.h"
#include "platform/ui_text.h"

namespace console::settings_detail {

inline TRegistryObject& reg() {
    return *consoleContext().G_Operator_Registry;
}

// Runs a routine of the dialog; what it raises is logged under its label.
template <class F> void guarded(const char* routine, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        EXCEPTION(std::string("TOperatorSettingsForm.") + routine, e.what());
    }
}
// The same for a routine with a result: `onError` when it raised.
template <class F> bool guardedBool(const char* routine, bool onError, F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        EXCEPTION(std::string("TOperatorSettingsForm.") + routine, e.what());
        return onError;
    }
}

inline TDisplayColumn* comboColumn(const QComboBox* box, int index) {
    if (index < 0 || index >= box->count())
        return nullptr;
    return static_cast<TDisplayColumn*>(box->itemData(index).value<void*>());
}
inline TDisplayColumn* selectedColumn(const QComboBox* box) {
    return comboColumn(box, box->currentIndex());
}
inline int comboIndexOf(const QComboBox* box, const TDisplayColumn* column) {
    for (int i = 0; i < box->count(); ++i)
        if (comboColumn(box, i) == column)
            return i;
    return -1;
}

} // namespace console::settings_detail
