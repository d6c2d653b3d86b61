#pragma once

#include <concepts>
#include <tuple>
#include <type_traits>

namespace OrvoGameAnalytics {

// A public member of a type, by name: a data member (a field) or a const member function that
// takes nothing (a property getter).
template <class Ptr>
struct OGA_Member {
    const char* name;
    Ptr ptr;
};
template <class Ptr>
OGA_Member(const char*, Ptr) -> OGA_Member<Ptr>;

// C++ cannot list a type's members by itself, so a type that is to be logged as an event's
// parameters lists them here. `properties` come first and `fields` second; a field with the
// name of a property replaces the property's value in place. Either may be left out.
//
//   struct LevelResult {
//       int level = 0;
//       std::string name;
//       float Seconds() const { return seconds; }
//       float seconds = 0;
//   };
//   template <>
//   struct OrvoGameAnalytics::OGA_PublicMembers<LevelResult> {
//       static constexpr auto properties = std::tuple{OGA_Member{"Seconds", &LevelResult::Seconds}};
//       static constexpr auto fields =
//           std::tuple{OGA_Member{"level", &LevelResult::level}, OGA_Member{"name", &LevelResult::name}};
//   };
//
//   OGA_Analytics::Log(engine, "level_result", result);  // {"Seconds":..,"level":..,"name":..}
//
// Every member's type must make an OGA_Value (numbers, booleans, strings, characters, the
// SDK's enumerations).
template <class T>
struct OGA_PublicMembers;

template <class T>
concept OGA_HasPublicMembers = requires { sizeof(OGA_PublicMembers<std::remove_cvref_t<T>>); };

}  // namespace OrvoGameAnalytics
