#pragma once

#include "analytics/OGA_Enums.h"

// Our layer for the published analytics SDK that the game reports to besides the maker's own.
namespace published {

// The published SDK numbers its members from 1 and keeps 0 for "undefined".
enum class FlowType { Undefined = 0, Source = 1, Sink = 2 };
enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
enum class ErrorSeverity { Undefined = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Critical = 5 };
enum class AdAction { Undefined = 0, Clicked = 1, Show = 2, FailedShow = 3, RewardReceived = 4, Request = 5, Loaded = 6 };
enum class AdType { Undefined = 0, Video = 1, RewardedVideo = 2, Playable = 3, Interstitial = 4, OfferWall = 5, Banner = 6 };

// The same member in the published SDK's numbering; a value outside the maker's enumeration
// becomes Undefined (a flow that is not a sink is a source).
FlowType From(OrvoGameAnalytics::ResourceFlowType v);
ProgressionStatus From(OrvoGameAnalytics::ProgressionStatus v);
ErrorSeverity From(OrvoGameAnalytics::ErrorSeverity v);
AdAction From(OrvoGameAnalytics::AdAction v);
AdType From(OrvoGameAnalytics::AdType v);

}  // namespace published
