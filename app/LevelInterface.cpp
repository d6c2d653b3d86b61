/*
 * Loads the level's content from JSON and builds the whole canvas from it in code. Build gets the
 * content through ContentOf, makes the elements with a Builder that lets the layout override the
 * default places, hands them to the level controller and the settings panel, and hangs click
 * handlers on the buttons. The windows start inactive; CanvasWindows switches them later as the
 * canvas's animator enters its states. Order counts: components are fetched after Animate has
 * added them, effect players are collected as they are made, and window names and unused layout
 * paths are settled once the elements exist.
 */
#include "app/LevelInterface.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "app/BoosterBar.h"
#include "app/LevelLayout.h"
#include "board/LevelManager.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "app/ContentSounds.h"
#include "shell/Settings.h"
#include "story/NumberCounter.h"

namespace app {

using json = nlohmann::json;

namespace {

std::optional<json> ReadJson(const std::filesystem::path& path, engine::Log& log) {
    return engine::files::ReadJson(path, &log);
}

// The flag is set before anything is read, so a file that is missing or broken is not tried again
// by the next ContentOf. When level.json gives no object, the function stops here: the content
// keeps its defaults, with an empty layout and no controllers.
void Load(engine::Engine& engine, LevelInterface::Content& c) {
    c.loaded = true;
    engine::Log& log = engine.log;
    const std::filesystem::path folder = engine.contentDir() / "level";
    const std::string where = "level/level.json";
    auto j = ReadJson(folder / "level.json", log);
    if (!j || !j->is_object()) {
        if (j) log.Error(where + " is not an object");
        return;
    }
    auto wrong = [&](const char* member, const char* what) {
        log.Error(where + ": \"" + member + "\" should be " + what);
    };

    // Read first, because the sound members below are names to be looked up among these clips.
    const Clips clips = ReadClips(*j, where, log);
    // An absent member gives null without a message, as a sound is optional. A value that is not a
    // string, or a name not among the clips, is logged and gives null too.
    auto clip = [&](const char* member) -> std::shared_ptr<const engine::AudioClip> {
        auto it = j->find(member);
        if (it == j->end()) return nullptr;
        if (!it->is_string()) {
            wrong(member, "the name of a sound");
            return nullptr;
        }
        auto found = clips.find(it->get<std::string>());
        if (found == clips.end()) {
            log.Error(where + ": \"" + member + "\" names the sound \"" + it->get<std::string>() +
                      "\", which is not among its clips");
            return nullptr;
        }
        return found->second;
    };
    c.loseSound = clip("loseSound");
    c.curtainSound = clip("curtainSound");
    c.counterTick = clip("counterTick");
    c.counterEnd = clip("counterEnd");
    c.music = clip("music");

    if (auto it = j->find("requiredCoinsList"); it != j->end()) {
        if (!it->is_array()) wrong("requiredCoinsList", "a list of whole numbers");
        for (const json& v : it->is_array() ? *it : json::array()) {
            // The upper bound keeps the value within an int. A refused entry is dropped and the
            // later ones move up: [100, -5, 300] is stored as 100, 300.
            if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 1000000000)
                c.requiredCoinsList.push_back(v.get<int>());
            else
                wrong("requiredCoinsList", "a list of whole numbers from 0");
        }
    }
    if (auto it = j->find("playNextLevel"); it != j->end()) {
        if (it->is_boolean()) c.playNextLevel = it->get<bool>();
        else wrong("playNextLevel", "true or false");
    }
    if (auto it = j->find("counterStepTime"); it != j->end()) {
        // A negative or non-numeric value leaves the default step time in place.
        if (it->is_number() && it->get<double>() >= 0) c.counterStepTime = it->get<float>();
        else wrong("counterStepTime", "seconds");
    }
    if (auto it = j->find("GoalsTypes"); it != j->end()) {
        if (!it->is_array()) wrong("GoalsTypes", "a list of sprite names");
        // An entry that is not a string becomes an empty name instead of being dropped, so the
        // later ones keep their index: ["a", 5, "b"] is stored as "a", "", "b".
        for (const json& v : it->is_array() ? *it : json::array())
            c.GoalsTypes.push_back(v.is_string() ? v.get<std::string>() : std::string());
    }
    if (auto it = j->find("windows"); it != j->end()) {
        if (!it->is_object()) wrong("windows", "an object of animator states");
        for (const auto& [state, lists] : it->is_object() ? it->items() : json::object().items()) {
            LevelInterface::Content::Windows w;
            for (const char* key : {"show", "hide"}) {
                if (!lists.is_object() || !lists.contains(key)) continue;
                // A lone string works as a list of one, since iterating over a primitive json
                // value yields the value itself. Entries that are not strings are skipped without
                // a message.
                for (const json& name : lists[key])
                    if (name.is_string()) (std::string(key) == "show" ? w.show : w.hide).push_back(name.get<std::string>());
            }
            if (lists.is_object() && lists.contains("play")) {
                if (!lists["play"].is_object()) wrong("windows", "states whose \"play\" maps paths to animator states");
                for (const auto& [path, played] : lists["play"].is_object() ? lists["play"].items() : json::object().items())
                    if (played.is_string()) w.play[path] = played.get<std::string>();
            }
            c.windows[state] = std::move(w);
        }
    }
    c.layout = LevelLayout::Read(folder / "layout.json", log);
    for (const char* name : {"canvas", "window", "black_page", "booster_page", "booster_button", "move_counter", "tick", "curtain"}) {
        auto a = ReadJson(folder / "animations" / (std::string(name) + ".json"), log);
        if (!a) continue;
        std::vector<std::string> problems;
        // Problems found by FromJson are logged, but the controller is stored all the same. Only a
        // file that gives no JSON leaves its name out of the map.
        auto controller = std::make_shared<engine::AnimatorController>(engine::AnimatorController::FromJson(*a, &problems));
        controller->name = name;
        for (const auto& p : problems) log.Error("level/animations/" + std::string(name) + ".json: " + p);
        c.controllers[name] = controller;
    }
}

// Shows and hides the windows named for a state of the canvas's animator when the animator
// enters that state: the canvas animates only itself, the windows are its children.
class CanvasWindows : public engine::Component {
  public:
    // The targets are resolved once, in Build, and kept as Refs; each is tested for null when it
    // is used.
    struct Entry {
        std::vector<engine::Ref<engine::GameObject>> show, hide;
        std::vector<std::pair<engine::Ref<engine::Animator>, std::string>> play;
    };
    std::map<std::string, Entry> states;

    // Compares the animator's state with the one seen at the previous update and applies the entry
    // when the state is new. The state's time going backwards also counts as entering: 0.8 at the
    // last update and 0.1 now means it was started again under the same name.
    void Update() override {
        auto* animator = GetComponent<engine::Animator>();
        if (!animator) return;
        const std::string& now = animator->currentStateName();
        const double t = animator->stateTime();
        // A state played again from its start counts as entered again.
        if (now == last_ && t >= lastTime_) {
            lastTime_ = t;
            return;
        }
        // Recorded before the lookup, so a state without an entry counts as a change too: going
        // from A to an unlisted B and back to A applies A's entry a second time.
        last_ = now;
        lastTime_ = t;
        auto it = states.find(now);
        if (it == states.end()) return;
        // The order of the three loops matters. An object in both lists ends up shown, because
        // show runs after hide, and play comes last because it skips animators that are not
        // active: one on a window shown just above can already be played.
        for (const auto& h : it->second.hide)
            if (engine::GameObject* o = h.get()) o->SetActive(false);
        for (const auto& s : it->second.show)
            if (engine::GameObject* o = s.get()) o->SetActive(true);
        for (const auto& [target, state] : it->second.play)
            if (engine::Animator* a = target.get(); a && a->isActiveAndEnabled()) a->Play(state);
    }

  private:
    // Empty at first, so the first named state the animator reports is treated as entered and its
    // entry applied.
    std::string last_;
    double lastTime_ = 0;
};

// The canvas's elements, placed by the layout (defaults in the code), plus the windows.
struct Builder : UiBuilder {
    const LevelInterface::Content& content;

    // The base keeps a reference to c.layout, and this class one to the content, so the content
    // must outlive the builder.
    Builder(engine::Scene& scene, const LevelInterface::Content& c, const engine::GameObject& canvas)
        : UiBuilder(scene, c.layout, canvas), content(c) {}

    using UiBuilder::Animate;
    // Takes the name of a file in level/animations without its extension. The using-declaration
    // above keeps the base's overload callable on a Builder, which this one would otherwise hide.
    void Animate(engine::GameObject& o, const char* controller) { UiBuilder::Animate(o, content.Controller(controller)); }
    // Returns the panel still active; the caller fills it and then hides it. The title is a child,
    // so the layout reaches it by a path such as "OutOfCoin/OutOfCoin Title".
    engine::GameObject& Window(const std::string& name, engine::GameObject* parent, const std::string& title) {
        engine::Image& panel = Image(name, parent, {0, 0}, {900, 1100}, "ui_panel");
        panel.FitHitArea();
        Animate(panel.gameObject(), "window");
        Label(name + " Title", &panel.gameObject(), {-6, 424}, {780, 150}, title, 64);
        return panel.gameObject();
    }
};

// The listener holds a Ref and not the bare reference, and does nothing when the Ref gives null.
// The handler f is copied into the listener, so a temporary lambda may be passed.
template <class T, class F>
void OnClick(engine::Button& button, T& target, F f) {
    engine::Ref<T> ref(&target);
    button.AddListener([ref, f] {
        if (T* t = ref.get()) f(*t);
    });
}

}  // namespace

// Null for a name without a loaded controller; UiBuilder::Animate takes that to mean no animator,
// and the element is simply not animated.
std::shared_ptr<const engine::AnimatorController> LevelInterface::Content::Controller(const std::string& name) const {
    auto it = controllers.find(name);
    return it == controllers.end() ? nullptr : it->second;
}

// Reads the files on the first request only. Build's Builder keeps references into the returned
// content while it works.
const LevelInterface::Content& LevelInterface::ContentOf(engine::Engine& engine) {
    Content& c = engine.SharedContent<Content>();
    if (!c.loaded) Load(engine, c);
    return c;
}

// The audio sources of the grid and of the children of matchAudios are looked up once, here, so
// they must exist before the call. Elements are made from back to front: the bars and buttons, the
// backdrop, the windows, and the curtain last.
void LevelInterface::Build(engine::Scene& scene, game::MyGrid& grid, game::LevelManager& level,
                           engine::GameObject& matchAudios) {
    const Content& content = ContentOf(scene.engine());
    const engine::Color dark(0.35f, 0.16f, 0.08f, 1.0f);

    level.requiredCoinsList = content.requiredCoinsList;
    level.playNextLevel = content.playNextLevel;
    level.GoalsTypes = content.GoalsTypes;
    level.loseSound = content.loseSound;

    engine::GameObject& canvas = scene.Create("Canvas");
    canvas.AddComponent<engine::Canvas>().sortingOrder = 10;
    Builder b{scene, content, canvas};
    // Has to come before settings.Canvas is set below, which fetches this animator. Without a
    // "canvas" controller that fetch finds none.
    b.Animate(canvas, "canvas");

    // The goal bar.
    b.Image("TopBar", &canvas, {0, 830}, {1080, 260}, "ui_topbar");
    level.LevelNumberShower = &b.Label("LevelNumber", &canvas, {-371, 861}, {240, 120}, "", 64);
    engine::Image& badge = b.Image("MovesBadge", &canvas, {-135, 840}, {220, 220}, "ui_moves_badge");
    // A child of the badge, placed from the badge's centre, so moving the badge in the layout
    // carries the number along.
    engine::Text& moves = b.Label("MoveCounter", &badge.gameObject(), {0, 0}, {136, 136}, "", 72);
    b.Animate(moves.gameObject(), "move_counter");
    level.MoveCounter = &moves;
    // Builds one goal slot: n equal to 1 fills the first pair of the level's fields, any other n
    // the second. The tick is a child of the icon, with the path "Goal1/Tick", while the counter
    // is the icon's sibling, "Goal1 Counter", and has to be moved separately in the layout.
    auto goal = [&](int n, float x) {
        const std::string name = "Goal" + std::to_string(n);
        engine::Image& icon = b.Image(name, &canvas, {x, 880}, {80, 80}, "");
        engine::Image& tick = b.Image("Tick", &icon.gameObject(), {26, -26}, {64, 64}, "tick");
        b.Animate(tick.gameObject(), "tick");
        // Hidden from the start; the level shows no goal as reached when it opens.
        tick.gameObject().SetActive(false);
        engine::Text& counter = b.Label(name + " Counter", &canvas, {x, 810}, {140, 60}, "", 44);
        (n == 1 ? level.Goal1Sprite : level.Goal2Sprite) = &icon;
        (n == 1 ? level.Goal1Counter : level.Goal2Counter) = &counter;
    };
    goal(1, 330);
    goal(2, 150);

    // The wallet.
    level.Coin = &b.Image("Coin", &canvas, {-440, 660}, {80, 80}, "ui_coin");
    level.CoinsTotal = &b.Label("CoinsTotal", &canvas, {-330, 660}, {160, 70}, "0", 44);
    b.Image("Star", &canvas, {330, 660}, {80, 80}, "ui_star");
    level.StarTotal = &b.Label("StarTotal", &canvas, {440, 660}, {160, 70}, "0", 44);

    // The settings panel and its music.
    engine::GameObject& panelObject = b.Object("Settings", &canvas, {0, 0});
    auto& music = panelObject.AddComponent<engine::AudioSource>();
    // Stays null when the content names no music. Unlike the counters' and the curtain's players
    // below, this one keeps the default of playOnAwake.
    music.clip = content.music;
    music.loop = true;
    music.volume = 0.5f;
    auto& settings = panelObject.AddComponent<game::Settings>();
    level.settings = &settings;
    settings.Grid = &grid;
    settings.Canvas = canvas.GetComponent<engine::Animator>();
    // These four are sprite names, not images; the icons they belong to are handed over with the
    // quick buttons below.
    settings.MusicOn = "ui_music_on";
    settings.MusicOff = "ui_music_off";
    settings.AudioEffectsOn = "ui_sound_on";
    settings.AudioEffectsOff = "ui_sound_off";
    // EffectPlayers is the settings panel's list of sound effect sources. The booster bar, the
    // count-up lines and the buy panel add theirs further down, while the music source stays out
    // of it.
    if (auto* boardAudio = grid.GetComponent<engine::AudioSource>()) settings.EffectPlayers.push_back(boardAudio);
    for (int i = 0; i < matchAudios.childCount(); ++i)
        if (auto* s = matchAudios.GetChild(i)->GetComponent<engine::AudioSource>()) settings.EffectPlayers.push_back(s);

    // The quick buttons, in the wallet's row between the coins and the stars: the bottom of
    // the view is the booster bar's.
    engine::GameObject& quick = b.Object("QuickButtons", &canvas, {0, 660});
    // The level gets the group and not the single buttons, so it can switch all three with one
    // object.
    level.quickButtonsClose = &quick;
    // The buttons are placed from the group's centre. By default the row spans -188 to 188 (130 +
    // 116 / 2), clear of the coin total, which ends at -250, and of the star, which begins at 290.
    engine::Button& exit = b.Button("ExitButton", &quick, {130, 0}, {116, 116}, "ui_button_round");
    b.Image("Icon", &exit.gameObject(), {0, 0}, {98, 98}, "ui_settings");
    OnClick(exit, settings, [](game::Settings& s) { s.Exit(); });
    engine::Button& musicButton = b.Button("MusicButton", &quick, {0, 0}, {116, 116}, "ui_button_round");
    // All three icons are named "Icon"; their paths differ by the button above them, so the layout
    // can still tell them apart.
    settings.MusicInQuickButtons = &b.Image("Icon", &musicButton.gameObject(), {0, 0}, {98, 98}, "ui_music_on");
    OnClick(musicButton, settings, [](game::Settings& s) { s.SwitchMusic(); });
    engine::Button& effects = b.Button("EffectsButton", &quick, {-130, 0}, {116, 116}, "ui_button_round");
    settings.AudioEffectsInQuickButtons = &b.Image("Icon", &effects.gameObject(), {0, 0}, {98, 98}, "ui_sound_on");
    OnClick(effects, settings, [](game::Settings& s) { s.SwitchAudioEffects(); });

    // The booster bar and the overlay of an armed booster, under the windows' backdrop.
    BoosterBar::Built boosterBar = BoosterBar::BuildBar(b, canvas, grid, settings);
    for (engine::AudioSource* player : boosterBar.players) settings.EffectPlayers.push_back(player);

    // The dark backdrop of every window: it catches the pointer, so the board, the bar and the
    // quick buttons are out of reach.
    engine::Image& black = b.Image("BlackPage", &canvas, {0, 0}, {1080, 1920}, "ui_black");
    black.color = engine::Color(1, 1, 1, 0.65f);
    black.FitHitArea();
    b.Animate(black.gameObject(), "black_page");
    // Must start hidden, since it would otherwise keep the pointer from the board.
    black.gameObject().SetActive(false);
    level.BlackPage = &black.gameObject();

    // The win: three count-up lines, each starting the next, then the button that pays.
    engine::GameObject& complete = b.Window("CompleteLevel", &canvas, "آفرین!");
    const char* lines[] = {"سکهٔ هدف‌ها", "سکهٔ حرکت‌ها", "جمع"};
    // Empty for the line built first, which is the last one to count, so the chain ends there.
    engine::Ref<engine::GameObject> next;
    game::NumberCounter* counters[3] = {};
    // Runs backwards because each counter needs the object that follows it: Counter3 gets the
    // empty Ref, Counter2 gets Counter3 and Counter1 gets Counter2.
    for (int i = 2; i >= 0; --i) {
        // Gives 200, 40 and -120 for i = 0, 1 and 2, from the top down.
        const float y = 200.0f - 160.0f * static_cast<float>(i);
        b.Label("Line" + std::to_string(i + 1), &complete, {170, y}, {420, 100}, lines[i], 46, dark);
        engine::Text& label = b.Label("Counter" + std::to_string(i + 1), &complete, {-200, y}, {260, 100}, "0", 60, dark);
        auto& tick = label.gameObject().AddComponent<engine::AudioSource>();
        // Each line has its own looping player, kept silent at the start by playOnAwake.
        tick.clip = content.counterTick;
        tick.loop = true;
        tick.playOnAwake = false;
        settings.EffectPlayers.push_back(&tick);
        auto& counter = label.gameObject().AddComponent<game::NumberCounter>();
        counter.time = content.counterStepTime;
        counter.CounterEnd = content.counterEnd;
        counter.NextCounter = next;
        counters[i] = &counter;
        next = &label.gameObject();
        // The first line is hidden as well, so showing the window alone does not show any of the
        // counters.
        label.gameObject().SetActive(false);
    }
    level.Counter1 = counters[0];
    level.Counter2 = counters[1];
    level.Counter3 = counters[2];
    engine::Button& collect = b.Button("CollectButton", &complete, {0, -380}, {360, 130}, "ui_button_green", "ادامه");
    OnClick(collect, level, [](game::LevelManager& l) { l.SaveProgress(); });
    complete.SetActive(false);

    // Out of moves: the open goals, the price of five more, and giving up.
    engine::GameObject& outOfMove = b.Window("OutOfMove", &canvas, "حرکت‌ها تمام شد");
    level.OutOfMove = &outOfMove;
    // Made without a sprite name. The level fills these two, while the similar pair in the exit
    // window goes to the settings panel.
    level.Goal1InOutOfMove = &b.Image("Goal1InOutOfMove", &outOfMove, {-110, 170}, {160, 160}, "");
    level.Goal2InOutOfMove = &b.Image("Goal2InOutOfMove", &outOfMove, {110, 170}, {160, 160}, "");
    b.Label("BuyText", &outOfMove, {0, -20}, {780, 100}, "۵ حرکت دیگر", 52, dark);
    // No text is passed, so Button makes no label of its own; the price and the coin are put on it
    // instead.
    engine::Button& buy = b.Button("BuyMovesButton", &outOfMove, {0, -200}, {360, 130}, "ui_button_green");
    level.RequiredCoinsForThisPurchase = &b.Label("RequiredCoinsForThisPurchase", &buy.gameObject(), {40, 6}, {220, 110}, "", 52);
    b.Image("BuyCoin", &buy.gameObject(), {-110, 6}, {64, 64}, "ui_coin");
    OnClick(buy, level, [](game::LevelManager& l) { l.ConvertCoinToMove(); });
    engine::Button& giveUp = b.Button("GiveUpButton", &outOfMove, {0, -380}, {360, 130}, "ui_button_red", "خروج");
    {
        engine::Ref<game::LevelManager> lm(&level);
        engine::Ref<game::Settings> st(&settings);
        // OnClick takes one target and this handler needs two. The lose event goes out before
        // LoadMainPage and only while loadingMainPage is false, so pressing again during loading
        // does not send it twice.
        giveUp.AddListener([lm, st] {
            if (game::Settings* s = st.get(); s && !s->loadingMainPage)
                if (game::LevelManager* l = lm.get()) l->SendLoseLevelEvent();
            if (game::Settings* s = st.get()) s->LoadMainPage();
        });
    }
    outOfMove.SetActive(false);

    // Not enough coins.
    engine::GameObject& outOfCoin = b.Window("OutOfCoin", &canvas, "سکه کافی نیست");
    level.OutOfCoin = &outOfCoin;
    engine::Button& closeCoin = b.Button("CloseButton", &outOfCoin, {0, -380}, {360, 130}, "ui_button_orange", "باشه");
    {
        engine::Ref<engine::GameObject> window(&outOfCoin);
        // Hides the window directly and leaves the canvas's animator in its state, so
        // CanvasWindows does not react to it.
        closeCoin.AddListener([window] {
            if (engine::GameObject* w = window.get()) w->SetActive(false);
        });
    }
    outOfCoin.SetActive(false);

    // The exit window: the goals still open, continue or leave.
    engine::GameObject& exitWindow = b.Window("ExitWindow", &canvas, "خروج از مرحله؟");
    settings.Goal1InExitWindow = &b.Image("Goal1InExitWindow", &exitWindow, {-110, 170}, {160, 160}, "");
    settings.Goal2InExitWindow = &b.Image("Goal2InExitWindow", &exitWindow, {110, 170}, {160, 160}, "");
    b.Label("ExitText", &exitWindow, {0, -20}, {780, 100}, "با خروج یک جان از دست می‌رود", 44, dark);
    engine::Button& stay = b.Button("ContinueButton", &exitWindow, {0, -200}, {360, 130}, "ui_button_green", "ادامه");
    OnClick(stay, settings, [](game::Settings& s) { s.Continue(); });
    engine::Button& leave = b.Button("LeaveButton", &exitWindow, {0, -380}, {360, 130}, "ui_button_red", "خروج");
    OnClick(leave, settings, [](game::Settings& s) { s.LoadMainPage(); });
    exitWindow.SetActive(false);

    // The buy panel of an in-game booster.
    engine::GameObject& buyBooster = b.Window("BuyBooster", &canvas, "");
    {
        // BuildPanel gets the same Built and may add to its players. Those before this index were
        // registered above, so only the rest are added: with 2 before and 5 after, indices 2, 3
        // and 4.
        const std::size_t before = boosterBar.players.size();
        // Dereferences the level's CoinsTotal, so the wallet must have been built by now.
        BoosterBar::BuildPanel(b, buyBooster, grid, *level.CoinsTotal.get(), boosterBar);
        for (std::size_t i = before; i < boosterBar.players.size(); ++i)
            settings.EffectPlayers.push_back(boosterBar.players[i]);
    }
    buyBooster.SetActive(false);

    // The curtain, over everything.
    engine::Image& curtainImage = b.Image("Curtain", &canvas, {0, 0}, {1080, 1920}, "ui_curtain");
    curtainImage.FitHitArea();
    b.Animate(curtainImage.gameObject(), "curtain");
    auto& curtainAudio = curtainImage.gameObject().AddComponent<engine::AudioSource>();
    curtainAudio.clip = content.curtainSound;
    curtainAudio.playOnAwake = false;
    // Fetched after Animate above; without a "curtain" controller there is no animator to find.
    settings.Curtain = curtainImage.GetComponent<engine::Animator>();
    curtainImage.gameObject().SetActive(false);

    // What each state of the canvas shows and hides.
    auto& windows = canvas.AddComponent<CanvasWindows>();
    // Names are looked up from the canvas, so this has to follow the last window. One that finds
    // no object is left out of the entry, and a "play" path also needs an animator on its object.
    for (const auto& [state, lists] : content.windows) {
        CanvasWindows::Entry entry;
        for (const auto& name : lists.show)
            if (engine::GameObject* o = canvas.Find(name)) entry.show.push_back(o);
        for (const auto& name : lists.hide)
            if (engine::GameObject* o = canvas.Find(name)) entry.hide.push_back(o);
        for (const auto& [path, played] : lists.play)
            if (engine::GameObject* o = canvas.Find(path))
                if (auto* a = o->GetComponent<engine::Animator>()) entry.play.emplace_back(a, played);
        windows.states[state] = std::move(entry);
    }
    // Has to stay at the end: a path counts as used once its element is built, so an earlier call
    // would report elements still to come.
    for (const std::string& path : b.Unused())
        scene.engine().log.Error("level/layout.json: \"" + path + "\" names no element of the level's interface");
}

}  // namespace app
