/*
 * Maps one set of configured fields onto a call of OGA_Analytics and, when sendToPublishedSdk is
 * set, a matching call of the published SDK. Each lifecycle hook compares sendAutomatic with its
 * own moment, so one setting fires in at most one of them; SendEvent itself ignores that setting.
 * The two sending methods switch on the same eventType and pick the progression form by the same
 * tests, so a change to one usually needs its twin in the other.
 */
#include "analytics/OGA_EventSender.h"

#include "analytics/OGA_Analytics.h"
#include "analytics/published/PublishedSdk.h"
#include "analytics/published/PublishedTypes.h"

namespace OrvoGameAnalytics {

namespace {

// Keeps an unset text apart from an empty one by passing it on as a null argument.
OGA_StringArg Arg(const OGA_EventSender::Text& text) {
    return text ? OGA_StringArg(*text) : OGA_StringArg(nullptr);
}

// Unset and empty text both become an empty view here. The view points into the component's own
// string, so it holds only while that field is unchanged.
std::string_view View(const OGA_EventSender::Text& text) {
    return text ? std::string_view(*text) : std::string_view();
}

bool Filled(const OGA_EventSender::Text& text) {
    return text && !text->empty();
}

}  // namespace

void OGA_EventSender::Start() {
    if (sendAutomatic == OGA_SendAutomatic::SendOnStart) SendEvent();
}

void OGA_EventSender::OnEnable() {
    if (sendAutomatic == OGA_SendAutomatic::SendOnEnable) SendEvent();
}

void OGA_EventSender::OnDisable() {
    if (sendAutomatic == OGA_SendAutomatic::SendOnDisable) SendEvent();
}

void OGA_EventSender::OnDestroy() {
    if (sendAutomatic == OGA_SendAutomatic::SendOnDestroy) SendEvent();
}

// The flag gates the published SDK only; the OGA event is attempted first in either case.
void OGA_EventSender::SendEvent() {
    SendOGAEvent();
    if (sendToPublishedSdk) SendPublishedSdkEvent();
}

void OGA_EventSender::SendOGAEvent() {
    engine::Engine& e = engine();
    // There is no default case, so a value outside the listed types sends nothing.
    switch (eventType) {
        case OGA_EventType::Business:
            OGA_Analytics::BusinessEvent(e, businessCurrency, businessAmount, Arg(businessItemType),
                                         Arg(businessItemId), Arg(businessStoreType));
            break;
        case OGA_EventType::Resource:
            OGA_Analytics::ResourceEvent(e, resourceFlowType, Arg(resourceCurrency), resourceAmount,
                                         resourceTotoalAmount, Arg(resourceItemType), Arg(resourceItemId));
            break;
        case OGA_EventType::Progression:
            // The deepest level is tested first, so a gap is passed on instead of being hidden:
            // "World1", "", "Boss" takes the three-level call with its empty middle, while
            // "World1", "", "" takes the one-level call.
            if (Filled(progression03))
                OGA_Analytics::ProgressionEvent(e, progressionStatus, Arg(progression01), Arg(progression02),
                                                Arg(progression03), progressionScore);
            else if (!Filled(progression02))
                OGA_Analytics::ProgressionEvent(e, progressionStatus, Arg(progression01), progressionScore);
            else
                OGA_Analytics::ProgressionEvent(e, progressionStatus, Arg(progression01), Arg(progression02),
                                                progressionScore);
            break;
        case OGA_EventType::Error:
            OGA_Analytics::ErrorEvent(e, errorSeverity, Arg(errorMessage), 1);
            break;
        case OGA_EventType::Design:
            OGA_Analytics::DesignEvent(e, Arg(designEventId), designValue);
            break;
        case OGA_EventType::Ad:
            OGA_Analytics::AdEvent(e, adAction, adType, Arg(adSdkName), Arg(adPlacement));
            break;
    }
}

void OGA_EventSender::SendPublishedSdkEvent() {
    using published::PublishedSdk;
    engine::Engine& e = engine();
    switch (eventType) {
        case OGA_EventType::Business:
            PublishedSdk::Business(e, ToString(businessCurrency), businessAmount, View(businessItemType),
                                   View(businessItemId), View(businessStoreType));
            break;
        case OGA_EventType::Resource:
            // This call has no place for the total amount, so resourceTotoalAmount reaches
            // OGA_Analytics alone.
            PublishedSdk::Resource(e, published::From(resourceFlowType), View(resourceCurrency),
                                   resourceAmount, View(resourceItemType), View(resourceItemId));
            break;
        case OGA_EventType::Progression: {
            const published::ProgressionStatus status = published::From(progressionStatus);
            // The same order of tests as in SendOGAEvent, so both receivers get the same number of
            // levels.
            if (Filled(progression03))
                PublishedSdk::Progression(e, status, View(progression01), View(progression02),
                                          View(progression03), progressionScore);
            else if (!Filled(progression02))
                PublishedSdk::Progression(e, status, View(progression01), progressionScore);
            else
                PublishedSdk::Progression(e, status, View(progression01), View(progression02),
                                          progressionScore);
            break;
        }
        case OGA_EventType::Error:
            // Unlike the OGA call, this one passes no occurrence count.
            PublishedSdk::Error(e, published::From(errorSeverity), View(errorMessage));
            break;
        case OGA_EventType::Design:
            PublishedSdk::Design(e, View(designEventId), designValue);
            break;
        case OGA_EventType::Ad:
            PublishedSdk::Ad(e, published::From(adAction), published::From(adType), View(adSdkName),
                             View(adPlacement));
            break;
    }
}

}  // namespace OrvoGameAnalytics
