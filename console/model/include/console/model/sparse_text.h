// A text that most objects of a kind leave empty: one pointer, and a block only while it holds
// text (docs/directory_model.md, "What it costs").
#pragma once

#include <memory>
#include <string>

namespace console {

class TSparseText {
public:
    const std::string& get() const {
        static const std::string none;
        return text_ ? *text_ : none;
    }
    void set(const std::string& text) {
        if (text.empty())
            text_.reset();
        else
            text_ = std::make_unique<std::string>(text);
    }

private:
    std::unique_ptr<std::string> text_;
};

} // namespace console
