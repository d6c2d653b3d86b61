/*
 * Sends events through OGA_EventSender components and compares what arrives at two places: the
 * maker's queue and the published sink. A test fills the component's fields, then either calls
 * SendEvent itself or lets a change in the object's life trigger it. MakerEvents and
 * PublishedEvents turn the two outputs into plain text and JSON without timestamps, so whole lists
 * can be compared. The last test builds the component from a content template instead.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "analytics/OGA_EventSender.h"
#include "analytics/OGA_SDK_Manager.h"
#include "analytics/OGA_UtilitySDK.h"
#include "analytics/published/PublishedSink.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneFile.h"
#include "tests/analytics/SdkWorld.h"
#include "tests/support/TestEngine.h"

using namespace OrvoGameAnalytics;
using analytics_test::Launch;
using analytics_test::SdkWorld;

namespace {

// Registers the store, currency and item type names that the business and resource cases use, so
// the manager knows them before the event is sent.
Launch Registered() {
    return Launch().Configure([](OGA_SDK_Manager& m) {
        m.StoreType = {"Myket"};
        m.ResourceCurrency = {"Coin"};
        m.ResourceType = {"Shop"};
    });
}

// The maker's events after the session's start: name and parameters as the queue file writes them.
std::vector<std::string> MakerEvents(SdkWorld& w) {
    std::vector<std::string> out;
    for (const auto& ev : w.queue()) {
        // Launching a world queues this event by itself, and it says nothing about the sender.
        if (ev.event_name == "session_start") continue;
        std::string text = ev.event_name + " {";
        // A comma is added unless the text still ends with the opening brace, so the first
        // parameter gets none: {score:0} for one, {itemId:"pack_big",storeType:"Myket"} for two.
        for (const auto& [key, value] : ev.parameters)
            text += (text.back() == '{' ? "" : ",") + key + ":" + OGA_UtilitySDK::ValueToJson(value);
        out.push_back(text + "}");
    }
    return out;
}

// Each event is parsed back into JSON, which makes the comparison independent of key order. The
// timestamp is removed because it differs from run to run.
std::vector<nlohmann::json> PublishedEvents(SdkWorld& w) {
    std::vector<nlohmann::json> out;
    for (const auto& ev : published::PublishedSink::Of(w.engine()).events()) {
        nlohmann::json j = nlohmann::json::parse(ev.ToJsonLine());
        j.erase("timestamp");
        out.push_back(j);
    }
    return out;
}

// The fields are set through the callback so that they are in place when the component is enabled;
// the SendOnEnable case depends on that.
OGA_EventSender& AddSender(SdkWorld& w, const std::function<void(OGA_EventSender&)>& configure) {
    return w.engine().activeScene()->Create("Sender").AddComponentWith<OGA_EventSender>(configure);
}

}  // namespace

TEST(AnalyticsEventSender, EachEventTypeGoesToTheMakersSdkAndThenThePublishedOne) {
    // One configuration with the single event expected at each of the two outputs.
    struct Case {
        const char* name;
        std::function<void(OGA_EventSender&)> configure;
        std::string maker;
        nlohmann::json published;
    };
    const std::vector<Case> cases = {
        {"business",
         [](OGA_EventSender& s) {
             s.eventType = OGA_EventType::Business;
             s.businessCurrency = Currency::USD;
             // In the maker's event the currency, amount and item type become part of the name,
             // while item id and store travel as parameters. The published event has them all as
             // fields, with the store under cartType.
             s.businessAmount = 490000;
             s.businessItemType = "Shop";
             s.businessItemId = "pack_big";
             s.businessStoreType = "Myket";
         },
         R"(business:USD:490000:Shop {itemId:"pack_big",storeType:"Myket"})",
         {{"kind", "business"},
          {"currency", "USD"},
          {"amount", 490000},
          {"itemType", "Shop"},
          {"itemId", "pack_big"},
          {"cartType", "Myket"}}},
        {"resource",
         [](OGA_EventSender& s) {
             s.eventType = OGA_EventType::Resource;
             s.resourceFlowType = ResourceFlowType::Sink;
             s.resourceCurrency = "Coin";
             s.resourceAmount = 900;
             // The total goes to the maker's event only; the published one has no field for it.
             // The amount is compared there as a JSON number, so 900 and 900.0 are equal.
             s.resourceTotoalAmount = 1200;
             s.resourceItemType = "Shop";
             s.resourceItemId = "Buy 3 Booster2";
         },
         R"(resource:Sink:Coin:900 {totalAmount:1200,itemType:"Shop",itemId:"Buy 3 Booster2"})",
         {{"kind", "resource"},
          {"flowType", 2},
          {"currency", "Coin"},
          {"amount", 900.0},
          {"itemType", "Shop"},
          {"itemId", "Buy 3 Booster2"}}},
        {"progression, one level",
         [](OGA_EventSender& s) {
             s.eventType = OGA_EventType::Progression;
             s.progressionStatus = ProgressionStatus::Complete;
             // Levels two and three stay unset, and the expected events leave them out altogether
             // instead of sending them empty.
             s.progression01 = "Level12";
             s.progressionScore = 7;
         },
         "progression:Complete:Level12 {score:7}",
         {{"kind", "progression"}, {"progressionStatus", 2}, {"progression01", "Level12"}, {"score", 7}}},
        {"progression, two levels",
         [](OGA_EventSender& s) {
             s.eventType = OGA_EventType::Progression;
             // Neither status nor score is set here, so this case also pins their defaults: Start
             // and 0.
             s.progression01 = "World1";
             s.progression02 = "Level3";
         },
         "progression:Start:World1:Level3 {score:0}",
         {{"kind", "progression"},
          {"progressionStatus", 1},
          {"progression01", "World1"},
          {"progression02", "Level3"},
          {"score", 0}}},
        {"progression, three levels",
         [](OGA_EventSender& s) {
             s.eventType = OGA_EventType::Progression;
             s.progressionStatus = ProgressionStatus::Fail;
             s.progression01 = "A";
             s.progression02 = "B";
             s.progression03 = "C";
         },
         "progression:Fail:A:B:C {score:0}",
         {{"kind", "progression"},
          {"progressionStatus", 3},
          {"progression01", "A"},
          {"progression02", "B"},
          {"progression03", "C"},
          {"score", 0}}},
        {"error",
         [](OGA_EventSender& s) {
             s.eventType = OGA_EventType::Error;
             s.errorSeverity = ErrorSeverity::Critical;
             // The maker's event gets a count of 1 for a single error sent by hand; the published
             // event has no count.
             s.errorMessage = "crash";
         },
         R"(error:Critical {message:"crash",count:1})",
         {{"kind", "error"}, {"severity", 5}, {"message", "crash"}}},
        {"design",
         [](OGA_EventSender& s) {
             s.eventType = OGA_EventType::Design;
             s.designEventId = "MainPage:Tasks:Task3";
             // 2.5 has an exact binary form, so both the text and the JSON number can be compared
             // without a tolerance.
             s.designValue = 2.5f;
         },
         "design:MainPage:Tasks:Task3 {value:2.5}",
         {{"kind", "design"}, {"eventId", "MainPage:Tasks:Task3"}, {"value", 2.5}}},
        {"ad",
         [](OGA_EventSender& s) {
             s.eventType = OGA_EventType::Ad;
             s.adAction = AdAction::Show;
             s.adType = AdType::RewardedVideo;
             s.adSdkName = "adsdk";
             // The placement ends up in the maker's event name while the ad SDK's name is a
             // parameter; the published event holds both as fields.
             s.adPlacement = "after_level";
         },
         R"(ad:Show:RewardedVideo:after_level {adSdkName:"adsdk"})",
         {{"kind", "ad"},
          {"adAction", 2},
          {"adType", 2},
          {"adSdkName", "adsdk"},
          {"adPlacement", "after_level"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps one case's events out of the next one's lists.
        SdkWorld w(Registered());
        AddSender(w, c.configure).SendEvent();
        // Comparing with a list of one also proves that nothing was sent twice.
        EXPECT_EQ(MakerEvents(w), std::vector<std::string>{c.maker});
        EXPECT_EQ(PublishedEvents(w), std::vector<nlohmann::json>{c.published});
        EXPECT_TRUE(w.SdkLines(engine::Log::Kind::Error).empty());
    }
}

TEST(AnalyticsEventSender,
     AThirdLevelWithoutTheSecondFailsTheMakersValidationAndTheSwitchKeepsThePublishedSilent) {
    struct Case {
        const char* name;
        // Optional, because a level never set and a level set to an empty text are refused with
        // different messages.
        std::optional<std::string> second;
        const char* error;
    };
    const Case cases[] = {
        {"second level never set", std::nullopt, "progression02 cannot be null."},
        {"second level empty", std::string(), "progression02 cannot be null or empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdkWorld w{Launch()};
        AddSender(w, [&c](OGA_EventSender& s) {
            s.eventType = OGA_EventType::Progression;
            s.progression01 = "A";
            s.progression02 = c.second;
            s.progression03 = "C";
            // With the switch off the published sink has to stay empty, although the progression
            // fields are filled in.
            s.sendToPublishedSdk = false;
        }).SendEvent();
        EXPECT_TRUE(MakerEvents(w).empty());
        EXPECT_EQ(w.SdkLines(engine::Log::Kind::Error), std::vector<std::string>{c.error});
        EXPECT_TRUE(PublishedEvents(w).empty());
    }
}

TEST(AnalyticsEventSender, FiresByItselfOncePerTriggerOfItsKind) {
    struct Case {
        OGA_SendAutomatic when;
        // These are running totals, not events per step. SendOnEnable reads 1, 1, 2, 2: one when
        // added, none on disabling, one on enabling again, none on destruction.
        int afterStart, afterDisable, afterEnable, afterDestroy;  // events sent in total, step by step
    };
    // A disabled sender also sees OnDisable before its destruction; an enabled one on destroy is
    // disabled first as well.
    const Case cases[] = {
        {OGA_SendAutomatic::None, 0, 0, 0, 0},          {OGA_SendAutomatic::SendOnStart, 1, 1, 1, 1},
        {OGA_SendAutomatic::SendOnEnable, 1, 1, 2, 2},  {OGA_SendAutomatic::SendOnDisable, 0, 1, 1, 2},
        {OGA_SendAutomatic::SendOnDestroy, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.when));
        SdkWorld w{Launch()};
        OGA_EventSender& sender = AddSender(w, [&c](OGA_EventSender& s) {
            s.sendAutomatic = c.when;
            s.eventType = OGA_EventType::Design;
            s.designEventId = "sent";
            s.sendToPublishedSdk = false;
        });
        engine::GameObject& object = sender.gameObject();
        // Two frames, so that a start trigger wrongly firing each frame would show up as a count
        // of 2.
        w.engine().Frame(1.0 / 60);
        w.engine().Frame(1.0 / 60);
        EXPECT_EQ(MakerEvents(w).size(), static_cast<std::size_t>(c.afterStart)) << "started";
        // No frame runs before the count is taken, so the disable trigger has to fire within
        // SetActive itself.
        object.SetActive(false);
        EXPECT_EQ(MakerEvents(w).size(), static_cast<std::size_t>(c.afterDisable)) << "disabled";
        object.SetActive(true);
        // The frame gives a start trigger the chance to fire a second time after enabling;
        // SendOnStart must stay at 1.
        w.engine().Frame(1.0 / 60);
        EXPECT_EQ(MakerEvents(w).size(), static_cast<std::size_t>(c.afterEnable)) << "enabled again";
        w.engine().Destroy(object);
        // Destroy is followed by a frame so that the object is gone, and its last triggers have
        // fired, before the final count.
        w.engine().Frame(1.0 / 60);
        EXPECT_EQ(MakerEvents(w).size(), static_cast<std::size_t>(c.afterDestroy)) << "destroyed";
    }
}

TEST(AnalyticsEventSender, SendOnDisableFiresEachTimeItsObjectIsDisabled) {
    SdkWorld w{Launch()};
    OGA_EventSender& sender = AddSender(w, [](OGA_EventSender& s) {
        s.sendAutomatic = OGA_SendAutomatic::SendOnDisable;
        s.eventType = OGA_EventType::Design;
        s.designEventId = "MainPage:Window:Closed";
    });
    // Three rounds through the object give three events, as switching it back on sends nothing.
    // Disabling the component itself below is the fourth.
    for (int i = 0; i < 3; ++i) {
        sender.gameObject().SetActive(false);
        sender.gameObject().SetActive(true);
    }
    sender.SetEnabled(false);
    // No value was configured, so each event carries the default 0.
    EXPECT_EQ(MakerEvents(w), std::vector<std::string>(4, "design:MainPage:Window:Closed {value:0}"));
    EXPECT_EQ(PublishedEvents(w).size(), 4u);
}

TEST(AnalyticsEventSender, ContentPlacesItWithItsFieldsByNameAndAButtonCallsIt) {
    testing_support::TempDir content;
    std::filesystem::create_directories(content.path() / "templates");
    // Enum fields are written by the names of their values, and businessItemId is left out on
    // purpose to see what an absent text becomes.
    std::ofstream(content.path() / "templates" / "Sender.json") << R"({"name": "Sender", "components": [
        {"type": "OGA_EventSender", "sendAutomatic": "SendOnStart", "eventType": "Ad", "adAction": "RewardReceived",
         "adType": "Banner", "adSdkName": "adsdk", "adPlacement": "shop", "sendToPublishedSdk": false}]})";
    const analytics_test::PlacedTemplate placed = analytics_test::PlaceTemplate(content.path(), "Sender");
    // Placement has to succeed without errors first; otherwise the field checks below would be
    // judging a half-read component.
    EXPECT_TRUE(placed.errors.empty()) << testing::PrintToString(placed.errors);
    auto* sender = placed.engine->FindObjectOfType<OGA_EventSender>();
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(sender->sendAutomatic, OGA_SendAutomatic::SendOnStart);
    EXPECT_EQ(sender->eventType, OGA_EventType::Ad);
    EXPECT_EQ(sender->adAction, AdAction::RewardReceived);
    EXPECT_EQ(sender->adType, AdType::Banner);
    EXPECT_EQ(sender->adPlacement, std::optional<std::string>("shop"));
    EXPECT_FALSE(sender->sendToPublishedSdk);
    EXPECT_FALSE(sender->businessItemId.has_value()) << "an unauthored text is null";
    // Calling SendEvent by name works only if the method is listed in the class information
    // registered for the component.
    const engine::ClassInfo* info = engine::ComponentRegistry::Global().Find("OGA_EventSender");
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->FindMethod("SendEvent"), nullptr);
}
