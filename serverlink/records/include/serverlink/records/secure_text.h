// A text that holds a secret (a password from a record) and zeroes its bytes when it is
// replaced, cleared or destroyed. Its buffer is never grown in place, so no copy of the secret
// is left behind in freed memory by the holder itself. Not thread safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace serverlink {

// Zeroes the characters of `s` in a way the compiler may not drop, then empties it.
void wipeString(std::string& s);

class TSecureText {
public:
    TSecureText() = default;
    explicit TSecureText(std::string_view s) { assign(s); }
    TSecureText(const TSecureText& o) { assign(o.view()); }
    TSecureText& operator=(const TSecureText& o) {
        if (this != &o)
            assign(o.view());
        return *this;
    }
    ~TSecureText() { wipe(); }

    void assign(std::string_view s);
    void wipe() { wipeString(text_); }

    std::string_view view() const { return text_; }
    const std::string& str() const { return text_; }
    bool empty() const { return text_.empty(); }
    size_t size() const { return text_.size(); }
    bool operator==(std::string_view s) const { return text_ == s; }

private:
    std::string text_;
};

} // namespace serverlink
