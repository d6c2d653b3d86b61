#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace OrvoGameAnalytics {

// One parameter value of an event: null, a boolean, a signed or unsigned 8- to 64-bit integer,
// a 32- or 64-bit float, a string, or anything else kept as its text. The held type decides how
// it is written (a number unquoted, anything else quoted), so the constructors keep the exact
// width of what they are given: an int stays Int32, a long long Int64, a float Float.
//
//   OGA_Value(60)                 Int32
//   OGA_Value(2.5f)               Float
//   OGA_Value("Coin")             String
//   OGA_Value('x')                Other "x" (a character)
//   OGA_Value(AdType::Banner)     Other "Banner" (an enumeration with a ToString of its own)
//   OGA_Value::Text("a list")     Other
class OGA_Value {
public:
    struct Other {
        std::string text;
        bool operator==(const Other&) const = default;
    };
    using Storage = std::variant<std::monostate, bool, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t,
                                 std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float, double,
                                 std::string, Other>;
    // In the order of Storage's alternatives.
    enum class Type { Null, Bool, Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64, Float, Double, String, Other };

    OGA_Value() = default;
    OGA_Value(std::nullptr_t) {}
    OGA_Value(bool v) : v_(v) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
                 !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>)
    OGA_Value(T v) : v_(Widen(v)) {}
    OGA_Value(char c) : v_(Other{std::string(1, c)}) {}
    OGA_Value(float v) : v_(v) {}
    OGA_Value(double v) : v_(v) {}
    // A null C string is a null value.
    OGA_Value(const char* s) {
        if (s) v_ = std::string(s);
    }
    OGA_Value(std::string s) : v_(std::move(s)) {}
    OGA_Value(std::string_view s) : v_(std::string(s)) {}
    OGA_Value(Other o) : v_(std::move(o)) {}
    template <class E>
        requires std::is_enum_v<E> && requires(E e) {
            { ToString(e) } -> std::convertible_to<std::string>;
        }
    OGA_Value(E e) : v_(Other{ToString(e)}) {}

    static OGA_Value Text(std::string text) { return OGA_Value(Other{std::move(text)}); }

    Type type() const { return static_cast<Type>(v_.index()); }
    bool IsNull() const { return v_.index() == 0; }
    const Storage& storage() const { return v_; }
    template <class T>
    const T* As() const {
        return std::get_if<T>(&v_);
    }

    bool operator==(const OGA_Value&) const = default;

private:
    template <class T>
    static Storage Widen(T v) {
        if constexpr (std::is_signed_v<T>) {
            if constexpr (sizeof(T) == 1) return static_cast<std::int8_t>(v);
            else if constexpr (sizeof(T) == 2) return static_cast<std::int16_t>(v);
            else if constexpr (sizeof(T) == 4) return static_cast<std::int32_t>(v);
            else return static_cast<std::int64_t>(v);
        } else {
            if constexpr (sizeof(T) == 1) return static_cast<std::uint8_t>(v);
            else if constexpr (sizeof(T) == 2) return static_cast<std::uint16_t>(v);
            else if constexpr (sizeof(T) == 4) return static_cast<std::uint32_t>(v);
            else return static_cast<std::uint64_t>(v);
        }
    }

    Storage v_;
};

}  // namespace OrvoGameAnalytics
