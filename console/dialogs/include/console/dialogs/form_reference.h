// A dialog's form reference: points at the dialog while it is open and at nothing once it is
// freed, so that the event processing finds an open dialog (and only one) to close or update.
// Main (GUI) thread only.
#pragma once

namespace console {

template <class Form> class TFormReference {
public:
    TFormReference(Form*& reference, Form& form) : reference_(reference) { reference_ = &form; }
    ~TFormReference() { reference_ = nullptr; }
    TFormReference(const TFormReference&) = delete;
    TFormReference& operator=(const TFormReference&) = delete;

private:
    Form*& reference_;
};

} // namespace console
