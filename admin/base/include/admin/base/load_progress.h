// What the table loaders drive of the load-progress form while a load runs: its label, its gauge
// and its cancel flag. The frame implements it on the form; while no form is shown the context
// holds none. Main thread only.
#pragma once

#include <string>

namespace admin {

class TLoadProgress {
public:
    virtual ~TLoadProgress() = default;
    virtual void SetLabel(const std::string& text) = 0;
    virtual void SetGaugeRange(int minimum, int maximum) = 0;
    virtual void SetGaugePosition(int position) = 0;
    // True once the administrator cancelled the load.
    virtual bool Aborted() const = 0;
};

} // namespace admin
