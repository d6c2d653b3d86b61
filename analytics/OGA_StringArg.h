#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace OrvoGameAnalytics {

// A string argument of the analytics calls, which tell a null string ("x cannot be null.")
// from an empty one ("x cannot be null or empty."). Only a null C string or nullptr is null;
// the text is copied before the call returns, so a view is enough.
class OGA_StringArg {
public:
    OGA_StringArg(std::nullptr_t) : null_(true) {}
    OGA_StringArg(const char* s) : text_(s ? std::string_view(s) : std::string_view()), null_(s == nullptr) {}
    OGA_StringArg(const std::string& s) : text_(s) {}
    OGA_StringArg(std::string_view s) : text_(s) {}

    bool IsNull() const { return null_; }
    bool IsNullOrEmpty() const { return null_ || text_.empty(); }
    std::string_view view() const { return text_; }
    std::string str() const { return std::string(text_); }

private:
    std::string_view text_;
    bool null_ = false;
};

}  // namespace OrvoGameAnalytics
