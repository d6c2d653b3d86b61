/*
 * Builds the level's booster bar, the overlay shown while a booster is armed and the buy panel,
 * out of one description file that is read once per engine. BuildBar has to come first, because
 * BuildPanel takes the count labels from the Built it returns and adds its own sound player to it.
 * The board's InGameBoosterType ties bar and overlay together: a button's listener asks the board
 * to arm a kind, and BoosterOverlay compares the number with last frame's to notice arming,
 * switching and use. The board counts kinds from 1 while the lists count from 0, hence the shifts
 * by one.
 */
#include "app/BoosterBar.h"

#include <glm/glm.hpp>
#include <map>
#include <nlohmann/json.hpp>

#include "app/LevelInterface.h"
#include "app/LevelLayout.h"
#include "board/BoosterManager.h"
#include "board/BoosterProperties.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/HitArea2D.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "app/ContentSounds.h"
#include "shell/Settings.h"

namespace app {

using json = nlohmann::json;

namespace {

constexpr int kKinds = 5;

void Load(engine::Engine& engine, BoosterBar::Content& c) {
    // Set before anything can fail, so that a missing or malformed file is tried once and not
    // again at each ContentOf call.
    c.loaded = true;
    engine::Log& log = engine.log;
    const std::string where = "level/boosters.json";
    auto j = engine::files::ReadJson(engine.contentDir() / "level" / "boosters.json", &log);
    if (!j) return;
    if (!j->is_object()) {
        log.Error(where + " is not an object");
        return;
    }
    const Clips clips = ReadClips(*j, where, log);
    // Looks a clip up by the name a member holds. An absent member is no sound and no error; a
    // wrong one is logged. Both give null, which PlayOn accepts.
    auto clip = [&](const json& owner, const std::string& member,
                    const std::string& context) -> std::shared_ptr<const engine::AudioClip> {
        auto it = owner.find(member);
        if (it == owner.end()) return nullptr;
        // A member that is not text is sent to end() as well, so it shares the error below with a
        // name no clip has.
        auto found = it->is_string() ? clips.find(it->get<std::string>()) : clips.end();
        if (found == clips.end()) {
            log.Error(where + ": " + context + "\"" + member + "\" should name one of its clips");
            return nullptr;
        }
        return found->second;
    };
    c.armSound = clip(*j, "armSound", "");
    c.panelIn = clip(*j, "panelIn", "");
    c.panelOut = clip(*j, "panelOut", "");
    c.buySound = clip(*j, "buySound", "");
    c.refusedSound = clip(*j, "refusedSound", "");

    auto list = j->find("boosters");
    if (list == j->end() || !list->is_array()) {
        log.Error(where + ": \"boosters\" should be a list of the " + std::to_string(kKinds) + " kinds");
        return;
    }
    // A wrong count is reported but does not stop the reading: entries past the fifth are ignored,
    // and kinds the list lacks get the defaults from KindOf.
    if (list->size() != kKinds)
        log.Error(where + ": \"boosters\" lists " + std::to_string(list->size()) + " kinds, not " +
                  std::to_string(kKinds));
    for (std::size_t i = 0; i < list->size() && i < kKinds; ++i) {
        const json& b = (*list)[i];
        const std::string context = "booster " + std::to_string(i + 1) + ": ";
        BoosterBar::Kind k;
        if (!b.is_object()) {
            log.Error(where + ": " + context + "is not an object");
            // The place in the list is the kind, so a malformed entry still takes up its place
            // with defaults. Skipping it would turn entry 3 into kind 2, with the wrong icon and
            // price.
            c.kinds.push_back(k);
            continue;
        }
        for (const auto& [member, v] : b.items()) {
            if (member == "openingLevel" || member == "price") {
                // Compared as long long before it is narrowed: 3000000000 does not fit an int,
                // while the limit of 1000000000 does.
                if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 1000000000)
                    (member == "price" ? k.price : k.openingLevel) = v.get<int>();
                else
                    log.Error(where + ": " + context + "\"" + member + "\" should be a whole number from 0");
            } else if (member == "icon" || member == "picture" || member == "name" || member == "description") {
                if (!v.is_string()) {
                    log.Error(where + ": " + context + "\"" + member + "\" should be text");
                    continue;
                }
                // The last branch needs no test of its own, since the condition above lets just
                // these four members in.
                std::string& into = member == "icon"      ? k.icon
                                    : member == "picture" ? k.picture
                                    : member == "name"    ? k.name
                                                          : k.description;
                into = v.get<std::string>();
            } else if (member == "useSound") {
                // Handing over the entry itself lets clip() find the member again and name the
                // booster in its error line.
                k.useSound = clip(b, member, context);
            } else {
                log.Error(where + ": " + context + "has an unknown member \"" + member + "\"");
            }
        }
        c.kinds.push_back(k);
    }
}

void PlayOn(engine::AudioSource* source, const std::shared_ptr<const engine::AudioClip>& clip) {
    // A player switched off by the sound-effects switch stays silent.
    if (source && clip && source->isActiveAndEnabled()) source->PlayOneShot(clip);
}

}  // namespace

// The first call for an engine reads the file and later calls return the same object, so BuildBar
// and BuildPanel work from one set of values and clips.
const BoosterBar::Content& BoosterBar::ContentOf(engine::Engine& engine) {
    Content& c = engine.SharedContent<Content>();
    if (!c.loaded) Load(engine, c);
    return c;
}

void BoosterOverlay::OnEnable() {
    // Forgetting the last kind makes the next Update see the armed one as new, so label and pulse
    // are set even when the same kind is armed twice in a row.
    armed_ = 0;
}

void BoosterOverlay::OnDisable() {
    // Hidden by whoever: no button pulses on.
    ShowArmed(0);
}

// Puts one button in the armed state and the others in the idle one: kind 3 pulses the button at
// index 2, and kind 0 matches no index, so all of them rest. Animators that are not active are
// passed over.
void BoosterOverlay::ShowArmed(int kind) {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (engine::Animator* a = buttons[i].get(); a && a->isActiveAndEnabled())
            a->Play(static_cast<int>(i) + 1 == kind ? armedState : idleState);
}

void BoosterOverlay::Update() {
    game::MyGrid* g = grid.get();
    if (!g) return;
    // Until the end of this method armed_ still holds the number of the frame before; every
    // decision below compares the two.
    const int now = g->InGameBoosterType;
    if (now != armed_) ShowArmed(now);
    if (now > 0 && now != armed_) {
        // Armed, or armed again with another kind.
        if (engine::Text* t = description.get())
            t->text = static_cast<std::size_t>(now - 1) < descriptions.size() ? descriptions[now - 1] : std::string();
    }
    // A fall from a kind to 0 is taken as its use. The sound belongs to the previous kind: armed_
    // 2 and now 0 plays useSounds[1].
    if (now == 0 && armed_ > 0) {
        if (static_cast<std::size_t>(armed_ - 1) < useSounds.size()) PlayOn(audio.get(), useSounds[armed_ - 1]);
    }
    // Must stay below the comparisons; set earlier, it would hide the change from them.
    armed_ = now;
    // Asked in every frame at 0 and not just on the change, so a request that leaves the overlay
    // up is repeated in the next frame.
    if (now == 0)
        if (game::Settings* s = settings.get()) s->DeactiveBlackPageForInGameBoosters();
}

void BoosterPanel::OnEnable() {
    PlayOn(GetComponent<engine::AudioSource>(), panelIn);
}

void BoosterPanel::Update() {
    auto* panel = GetComponent<game::BoosterProperties>();
    // Written anew each frame from the panel's current type, so nobody has to announce a change of
    // kind. The type counts from 0 here, unlike the board's number, and one outside the names
    // gives an empty title.
    if (engine::Text* t = title.get(); t && panel)
        t->text = panel->type >= 0 && static_cast<std::size_t>(panel->type) < names.size()
                      ? names[static_cast<std::size_t>(panel->type)]
                      : std::string();
    const auto* animator = GetComponent<engine::Animator>();
    // The buttons follow the animator's state: off while the closing state plays, on again in any
    // other, so a panel that is opened a second time can be used again.
    const bool closing = animator && animator->currentStateName() == closingState;
    for (const auto& r : buttons)
        if (engine::GameObject* o = r.get())
            if (auto* b = o->GetComponent<engine::Button>()) b->interactable = !closing;
}

namespace {

// Makes a sound player that stays silent until told to play, and records it in Built. A source
// added without this helper would be missing from the list the sound-effects switch is given.
engine::AudioSource& Player(engine::GameObject& o, BoosterBar::Built& built) {
    auto& a = o.AddComponent<engine::AudioSource>();
    a.playOnAwake = false;
    built.players.push_back(&a);
    return a;
}

// Gives the defaults for a kind the file does not list, so callers need no bounds check. The
// fallback is static because a reference to it is returned.
const BoosterBar::Kind& KindOf(const BoosterBar::Content& content, int i) {
    static const BoosterBar::Kind none;
    return static_cast<std::size_t>(i) < content.kinds.size() ? content.kinds[static_cast<std::size_t>(i)] : none;
}

std::shared_ptr<const engine::AnimatorController> Controller(engine::Engine& e, const char* name) {
    return LevelInterface::ContentOf(e).Controller(name);
}

}  // namespace

BoosterBar::Built BoosterBar::BuildBar(UiBuilder& ui, engine::GameObject& canvas, game::MyGrid& grid,
                                       game::Settings& settings) {
    engine::Engine& e = canvas.scene().engine();
    const Content& content = ContentOf(e);
    Built built;
    auto player = [&built](engine::GameObject& o) -> engine::AudioSource& { return Player(o, built); };
    auto kind = [&content](int i) -> const Kind& { return KindOf(content, i); };

    // The bar: a shelf with a socket per kind, kind 1 on the right as the eye reads. A locked
    // kind's button is hidden and the padlock under it shows.
    engine::GameObject* manager = canvas.scene().Find("BoosterManager", true);
    // Without a manager the bar is still built and its buttons still arm boosters; they are just
    // not registered at the end of the loop.
    auto* boosters = manager ? manager->GetComponent<game::BoosterManager>() : nullptr;
    engine::Image& bar = ui.Image("BoosterBar", &canvas, {0, -840}, {1080, 240}, "ui_booster_bar");
    engine::AudioSource& barAudio = player(bar.gameObject());
    // Gathered while the buttons are made, because the overlay that needs them is built after the
    // loop.
    std::vector<engine::Ref<engine::Animator>> pulses;
    for (int i = 0; i < kKinds; ++i) {
        const std::string name = "Booster" + std::to_string(i + 1);
        // Five sockets of 216 fill the width of 1080. Their centres run 432, 216, 0, -216, -432,
        // so i = 0 is the rightmost.
        const glm::vec2 at{432.0f - 216.0f * static_cast<float>(i), -20.0f};
        engine::Image& locked = ui.Image(name + " Locked", &bar.gameObject(), at, {170, 170}, "ui_booster_locked");
        // The level that opens it, under the padlock.
        ui.Label("Level", &locked.gameObject(), {0, -46}, {130, 36}, "مرحله " + std::to_string(kind(i).openingLevel),
                 25, engine::Color(0.93f, 0.86f, 0.7f, 1.0f));
        engine::Button& button = ui.Button(name, &bar.gameObject(), at, {170, 170}, "ui_booster_slot");
        button.gameObject().GetComponent<engine::Image>()->FitHitArea();
        ui.Animate(button.gameObject(), Controller(e, "booster_button"));
        pulses.emplace_back(button.gameObject().GetComponent<engine::Animator>());
        // The icon is a second image of the button itself, so the badge (its first child)
        // draws over it.
        auto& icon = button.gameObject().AddComponent<engine::Image>();
        // Taken from the slot's own size: a slot of 170 gives an icon of 124.
        icon.size = button.gameObject().GetComponent<engine::Image>()->size * (124.0f / 170.0f);
        icon.sprite = kind(i).icon;
        engine::Image& badge = ui.Image("Count", &button.gameObject(), {52, -52}, {72, 72}, "ui_count_badge");
        engine::Text& count = ui.Label("Count Label", &badge.gameObject(), {0, 2}, {72, 72}, "", 40);
        // Added in kind order, which the panel relies on when it takes this list over as its
        // boosterCounts.
        built.counts.emplace_back(&count);
        // The listener outlives this function, so it holds Refs and asks them at each press; once
        // the board is gone a press does nothing.
        engine::Ref<game::MyGrid> g(&grid);
        engine::Ref<engine::AudioSource> sound(&barAudio);
        const int k = i + 1;
        auto arm = content.armSound;
        button.AddListener([g, sound, k, arm] {
            game::MyGrid* board = g.get();
            if (!board) return;
            board->UseInGameBooster(k);
            // The board decides whether the booster gets armed. Its number is read back after the
            // call, so a press that leaves another number there makes no sound.
            if (board->InGameBoosterType == k) PlayOn(sound.get(), arm);
        });
        if (boosters) {
            // Both lists grow together, so that one index means the same kind in each.
            boosters->boosters.emplace_back(&button.gameObject());
            boosters->boostersOpeningLevel.push_back(kind(i).openingLevel);
        }
    }

    // The overlay while a booster is armed. It catches no pointer: the press on the board's
    // piece must reach the piece, which uses the booster.
    engine::Image& page = ui.Image("BlackPageForBoosters", &canvas, {0, 0}, {1080, 1920}, "ui_black");
    page.color = engine::Color(1, 1, 1, 0.55f);
    page.raycastTarget = false;
    ui.Animate(page.gameObject(), Controller(e, "booster_page"));
    engine::Image& picture = ui.Image("Description", &page.gameObject(), {0, 700}, {760, 300}, "");
    ui.Animate(picture.gameObject(), Controller(e, "window"));
    // The picture lies over the quick buttons, not over the board: a tap on it reaches
    // nothing beneath (above the buttons, which get their areas later).
    picture.FitHitArea().order += 1;
    engine::Text& text = ui.Label("DescriptionText", &page.gameObject(), {0, 505}, {900, 90}, "", 46);
    auto& overlay = page.gameObject().AddComponent<BoosterOverlay>();
    overlay.grid = &grid;
    overlay.settings = &settings;
    overlay.description = &text;
    overlay.audio = &player(page.gameObject());
    overlay.buttons = pulses;
    // One entry per kind is added even when the file lists fewer, so the index stays kind - 1. The
    // board's list is appended to, not replaced, so this may run once per board.
    for (int i = 0; i < kKinds; ++i) {
        overlay.descriptions.push_back(kind(i).description);
        overlay.useSounds.push_back(kind(i).useSound);
        grid.BoostersProperties.push_back(kind(i).picture);
    }
    page.gameObject().SetActive(false);
    // Board and settings get the same object: the overlay is shown through the one and put away
    // through the other.
    grid.BlackPageForBoosters = &page.gameObject();
    settings.blackPageForBoosters = &page.gameObject();
    return built;
}

// Adds the panel's player to bar.players, so whoever collects the players for the sound-effects
// switch has to do so after this call.
void BoosterBar::BuildPanel(UiBuilder& ui, engine::GameObject& panel, game::MyGrid& grid, engine::Text& coins,
                            Built& bar) {
    engine::Engine& e = panel.scene().engine();
    const Content& content = ContentOf(e);
    const engine::Color dark(0.35f, 0.16f, 0.08f, 1.0f);
    auto& sale = panel.AddComponent<game::BoosterProperties>();
    auto& look = panel.AddComponent<BoosterPanel>();
    engine::AudioSource& audio = Player(panel, bar);
    sale.panelOut = content.panelOut;
    look.panelIn = content.panelIn;
    for (int i = 0; i < kKinds; ++i) {
        // KindOf fills gaps with defaults, so the four lists below have five entries each and
        // share one index.
        const Kind& k = KindOf(content, i);
        sale.boosterIcons.push_back(k.icon);
        sale.boosterTexts.push_back(k.picture);
        sale.boosterPrices.push_back(k.price);
        look.names.push_back(k.name);
    }
    sale.boosterCounts = bar.counts;
    sale.coinsNumber = &coins;
    // A panel without such a label leaves the title empty, and BoosterPanel::Update then skips it.
    if (engine::GameObject* t = panel.Find(panel.name + " Title"))
        look.title = t->GetComponent<engine::Text>();

    // Three of the kind, its picture, the price on the buy button.
    engine::Image& glow = ui.Image("IconGlow", &panel, {0, 215}, {300, 300}, "ui_booster_slot");
    sale.boosterIcon = &ui.Image("Icon", &glow.gameObject(), {0, 0}, {200, 200}, "");
    ui.Label("Amount", &panel, {-200, 170}, {160, 100}, "×۳", 64, dark);
    sale.boosterText = &ui.Image("Picture", &panel, {0, -60}, {608, 240}, "");
    engine::Button& buy = ui.Button("BuyButton", &panel, {0, -280}, {360, 130}, "ui_button_green");
    sale.boosterPrice = &ui.Label("Price", &buy.gameObject(), {40, 6}, {220, 110}, "", 52);
    ui.Image("PriceCoin", &buy.gameObject(), {-110, 6}, {64, 64}, "ui_coin");
    engine::Text& outOfCoin = ui.Label("OutOfCoin", &panel, {0, -410}, {780, 80}, "سکه کافی ندارید",
                                       44, engine::Color(0.75f, 0.1f, 0.08f, 1.0f));
    sale.OutOfCoin = &outOfCoin.gameObject();
    outOfCoin.gameObject().SetActive(false);
    engine::Button& close = ui.Button("CloseButton", &panel, {372, 430}, {90, 90}, "ui_close");
    look.buttons = {&buy.gameObject(), &close.gameObject()};

    // Buying: the coins' sound when it sold, a refusal when the coins were short.
    engine::Ref<game::BoosterProperties> ref(&sale);
    engine::Ref<engine::AudioSource> sound(&audio);
    auto sold = content.buySound, refused = content.refusedSound;
    buy.AddListener([ref, sound, sold, refused] {
        game::BoosterProperties* p = ref.get();
        if (!p) return;
        engine::Prefs& prefs = p->engine().prefs;
        // Whether it sold is read off the wallet: 1000 coins before and 100 after plays the sale,
        // 1000 and 1000 the refusal. The number must therefore be taken before BuyBooster runs.
        const int before = prefs.GetInt(game::PrefKeys::Coins, 0);
        p->BuyBooster();
        PlayOn(sound.get(), prefs.GetInt(game::PrefKeys::Coins, 0) < before ? sold : refused);
    });
    close.AddListener([ref] {
        if (game::BoosterProperties* p = ref.get()) p->CloseWindow();
    });
    grid.buybooster = &panel;
    // The board gets the animator of the panel's parent, the canvas. Without a parent or an
    // animator on it, the board's canvas keeps the value it had.
    if (auto* animator = panel.parent() ? panel.parent()->GetComponent<engine::Animator>() : nullptr)
        grid.canvas = animator;
}

}  // namespace app
