/*
 * Defines the enumerations behind event names, sender settings and log verbosity, and links
 * members to text in two ways. ToString writes a value as text, and EnumNames lists member and
 * name pairs for reading settings. ToString uses the numeric value as an index, so the values must
 * stay consecutive from 0. A new member has to be added to the enum, to its EnumNames list and to
 * the table in OGA_Enums.cpp.
 */
#pragma once

#include <array>
#include <string>
#include <utility>

namespace OrvoGameAnalytics {

// The SDK's enumerations. Event names carry a member's name as written here; a value
// outside the enumeration is written as its number.

enum class Currency { IRR = 0, USD = 1, EUR = 2, CNY = 3 };

// Second part of a resource event's name, as in "resource:Sink:Coin:...".
enum class ResourceFlowType { Source = 0, Sink = 1 };

// Second part of a progression event's name, ahead of the levels.
enum class ProgressionStatus { Start = 0, Complete = 1, Fail = 2 };

// Ends the name of an error event. OGA_ErrorHandler derives it from the kind of log line: an
// exception becomes Critical, a plain log line Debug.
enum class ErrorSeverity { Debug = 0, Info = 1, Warning = 2, Error = 3, Critical = 4 };

// Comes straight after "ad:" in the event name, followed by the AdType.
enum class AdAction { Clicked = 0, Show = 1, FailedShow = 2, RewardReceived = 3, Request = 4, Loaded = 5 };

// Third part of an ad event's name, as in "ad:Loaded:Interstitial:...".
enum class AdType { Video = 0, RewardedVideo = 1, Playable = 2, Interstitial = 3, OfferWall = 4, Banner = 5 };

// Which typed event an event sender sends.
enum class OGA_EventType { Business = 0, Resource = 1, Progression = 2, Error = 3, Design = 4, Ad = 5 };

// When an event sender fires by itself.
enum class OGA_SendAutomatic { None = 0, SendOnStart = 1, SendOnEnable = 2, SendOnDisable = 3, SendOnDestroy = 4 };

// Verbosity of the SDK's log: each level prints itself and everything above it.
enum class LogMode { Off = 0, Error = 1, Warning = 2, Debug = 3 };

// The members by name, for the settings a scene gives.
constexpr auto EnumNames(Currency) {
    // The parameter has no name because only its type matters: it selects the overload, and any
    // value of the enum returns the same list.
    return std::array{std::pair{Currency::IRR, "IRR"}, std::pair{Currency::USD, "USD"}, std::pair{Currency::EUR, "EUR"},
                      std::pair{Currency::CNY, "CNY"}};
}
constexpr auto EnumNames(ResourceFlowType) {
    // Class template deduction turns each literal into a const char*, so "Source" and "Sink" give
    // pairs of one type despite their lengths, and std::array can deduce its element type and
    // size.
    return std::array{std::pair{ResourceFlowType::Source, "Source"}, std::pair{ResourceFlowType::Sink, "Sink"}};
}
constexpr auto EnumNames(ProgressionStatus) {
    return std::array{std::pair{ProgressionStatus::Start, "Start"}, std::pair{ProgressionStatus::Complete, "Complete"},
                      std::pair{ProgressionStatus::Fail, "Fail"}};
}
constexpr auto EnumNames(ErrorSeverity) {
    return std::array{std::pair{ErrorSeverity::Debug, "Debug"}, std::pair{ErrorSeverity::Info, "Info"},
                      std::pair{ErrorSeverity::Warning, "Warning"}, std::pair{ErrorSeverity::Error, "Error"},
                      std::pair{ErrorSeverity::Critical, "Critical"}};
}
constexpr auto EnumNames(AdAction) {
    return std::array{std::pair{AdAction::Clicked, "Clicked"},
                      std::pair{AdAction::Show, "Show"},
                      std::pair{AdAction::FailedShow, "FailedShow"},
                      std::pair{AdAction::RewardReceived, "RewardReceived"},
                      std::pair{AdAction::Request, "Request"},
                      std::pair{AdAction::Loaded, "Loaded"}};
}
constexpr auto EnumNames(AdType) {
    return std::array{std::pair{AdType::Video, "Video"},
                      std::pair{AdType::RewardedVideo, "RewardedVideo"},
                      std::pair{AdType::Playable, "Playable"},
                      std::pair{AdType::Interstitial, "Interstitial"},
                      std::pair{AdType::OfferWall, "OfferWall"},
                      std::pair{AdType::Banner, "Banner"}};
}
constexpr auto EnumNames(OGA_EventType) {
    return std::array{std::pair{OGA_EventType::Business, "Business"},
                      std::pair{OGA_EventType::Resource, "Resource"},
                      std::pair{OGA_EventType::Progression, "Progression"},
                      std::pair{OGA_EventType::Error, "Error"},
                      std::pair{OGA_EventType::Design, "Design"},
                      std::pair{OGA_EventType::Ad, "Ad"}};
}
// None is listed too, so a scene can switch automatic sending off by name.
constexpr auto EnumNames(OGA_SendAutomatic) {
    return std::array{std::pair{OGA_SendAutomatic::None, "None"},
                      std::pair{OGA_SendAutomatic::SendOnStart, "SendOnStart"},
                      std::pair{OGA_SendAutomatic::SendOnEnable, "SendOnEnable"},
                      std::pair{OGA_SendAutomatic::SendOnDisable, "SendOnDisable"},
                      std::pair{OGA_SendAutomatic::SendOnDestroy, "SendOnDestroy"}};
}
constexpr auto EnumNames(LogMode) {
    return std::array{
        std::pair{LogMode::Off, "Off"},
        std::pair{LogMode::Error, "Error"},
        std::pair{LogMode::Warning, "Warning"},
        std::pair{LogMode::Debug, "Debug"},
    };
}

// Unlike the EnumNames lists, these also accept a value outside the enum: a Currency of 7 gives
// "7".
std::string ToString(Currency v);
std::string ToString(ResourceFlowType v);
std::string ToString(ProgressionStatus v);
std::string ToString(ErrorSeverity v);
std::string ToString(AdAction v);
std::string ToString(AdType v);
std::string ToString(OGA_EventType v);
std::string ToString(OGA_SendAutomatic v);
std::string ToString(LogMode v);

}  // namespace OrvoGameAnalytics
