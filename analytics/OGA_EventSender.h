#pragma once

#include <optional>
#include <string>

#include "analytics/OGA_Enums.h"
#include "engine/Component.h"

namespace OrvoGameAnalytics {

// Sends one fixed, configured event: by itself when its object starts, is enabled, disabled
// or destroyed (sendAutomatic), or when a UI control calls SendEvent. The same event can go to
// the published analytics SDK as well. Only the fields of the chosen eventType are used; the
// text fields are null until configured, and an event with a null or empty one is rejected by
// the maker's validation (the published SDK applies its own rules).
class OGA_EventSender : public engine::Component {
public:
    using Text = std::optional<std::string>;

    OGA_SendAutomatic sendAutomatic = OGA_SendAutomatic::None;
    OGA_EventType eventType = OGA_EventType::Business;
    bool sendToPublishedSdk = true;
    Currency businessCurrency = Currency::IRR;
    int businessAmount = 0;
    Text businessItemType, businessItemId, businessStoreType;
    ResourceFlowType resourceFlowType = ResourceFlowType::Source;
    Text resourceCurrency;
    float resourceAmount = 0, resourceTotoalAmount = 0;
    Text resourceItemType, resourceItemId;
    ProgressionStatus progressionStatus = ProgressionStatus::Start;
    Text progression01, progression02, progression03;
    int progressionScore = 0;
    ErrorSeverity errorSeverity = ErrorSeverity::Debug;
    Text errorMessage;
    Text designEventId;
    float designValue = 0;
    AdAction adAction = AdAction::Clicked;
    AdType adType = AdType::Video;
    Text adSdkName, adPlacement;

    template <class C>
    static void Describe(C& c) {
        c.Field("sendAutomatic", &OGA_EventSender::sendAutomatic);
        c.Field("eventType", &OGA_EventSender::eventType);
        c.Field("sendToPublishedSdk", &OGA_EventSender::sendToPublishedSdk);
        c.Field("businessCurrency", &OGA_EventSender::businessCurrency);
        c.Field("businessAmount", &OGA_EventSender::businessAmount);
        c.Field("businessItemType", &OGA_EventSender::businessItemType);
        c.Field("businessItemId", &OGA_EventSender::businessItemId);
        c.Field("businessStoreType", &OGA_EventSender::businessStoreType);
        c.Field("resourceFlowType", &OGA_EventSender::resourceFlowType);
        c.Field("resourceCurrency", &OGA_EventSender::resourceCurrency);
        c.Field("resourceAmount", &OGA_EventSender::resourceAmount);
        c.Field("resourceTotoalAmount", &OGA_EventSender::resourceTotoalAmount);
        c.Field("resourceItemType", &OGA_EventSender::resourceItemType);
        c.Field("resourceItemId", &OGA_EventSender::resourceItemId);
        c.Field("progressionStatus", &OGA_EventSender::progressionStatus);
        c.Field("progression01", &OGA_EventSender::progression01);
        c.Field("progression02", &OGA_EventSender::progression02);
        c.Field("progression03", &OGA_EventSender::progression03);
        c.Field("progressionScore", &OGA_EventSender::progressionScore);
        c.Field("errorSeverity", &OGA_EventSender::errorSeverity);
        c.Field("errorMessage", &OGA_EventSender::errorMessage);
        c.Field("designEventId", &OGA_EventSender::designEventId);
        c.Field("designValue", &OGA_EventSender::designValue);
        c.Field("adAction", &OGA_EventSender::adAction);
        c.Field("adType", &OGA_EventSender::adType);
        c.Field("adSdkName", &OGA_EventSender::adSdkName);
        c.Field("adPlacement", &OGA_EventSender::adPlacement);
        c.Call("SendEvent", &OGA_EventSender::SendEvent);
    }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void SendEvent();
    void SendOGAEvent();
    void SendPublishedSdkEvent();
};

}  // namespace OrvoGameAnalytics
