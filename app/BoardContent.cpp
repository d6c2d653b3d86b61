/*
 * Reads the board's JSON files into templates, sounds and settings, and copies the result onto a
 * board. The first call of Of runs Load, which works in order of dependency: sounds, cells,
 * settings, explosions, pieces, then the plane, because later steps look up by name what earlier
 * ones stored in the maps. Each JSON object is read through a Fields, which keeps the default of
 * an absent member and logs what it finds wrong. Author only copies what Load left behind, so a
 * BoardContent should be obtained through Of.
 */
#include "app/BoardContent.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <set>

#include "app/ContentSounds.h"
#include "board/ClearPieceOnDestroy.h"
#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MySpecialPiece.h"
#include "board/PaperPlane.h"
#include "board/PieceTypeNames.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/HitArea2D.h"
#include "engine/ParticleEffect.h"
#include "engine/SpriteRenderer.h"
#include "story/AutoDestructAfterParticleSystem.h"

namespace app {

namespace {

using nlohmann::json;

// Reads the members of one JSON object, reporting wrong types and members nobody asked for.
class Fields {
  public:
    // A value that is no object is reported once, here; after that Get finds nothing, so the reads
    // leave their targets at the defaults.
    Fields(const json& j, std::string source, engine::Log& log)
        : j_(j), source_(std::move(source)), log_(log) {
        if (!j_.is_object()) Error("is not a JSON object");
    }
    // Unknown members are found by comparing the object's keys with those asked for during this
    // reader's life. A new member must therefore be asked for through Get or Read before the scope
    // ends, or it is logged as unknown.
    ~Fields() {
        if (!j_.is_object()) return;
        for (auto it = j_.begin(); it != j_.end(); ++it)
            if (!used_.count(it.key())) Error("has an unknown member \"" + it.key() + "\"");
    }
    // Each reader reports when it is destroyed, so a copy would log the same unknown members a
    // second time.
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;

    // The key is marked as known before the lookup, whatever the lookup finds. A JSON null counts
    // as absent, so it keeps the default and logs nothing.
    const json* Get(const std::string& key) {
        used_.insert(key);
        if (!j_.is_object()) return nullptr;
        auto it = j_.find(key);
        return it == j_.end() || it->is_null() ? nullptr : &*it;
    }
    bool Has(const std::string& key) { return Get(key) != nullptr; }

    void Read(const std::string& key, bool& into) {
        if (const json* v = Get(key)) {
            if (v->is_boolean())
                into = v->get<bool>();
            else
                Wrong(key, "true or false");
        }
    }
    // Only numbers written as integers pass: 2 is taken, while 2.0 is parsed as a floating-point
    // number and reported. The float overload accepts both.
    void Read(const std::string& key, int& into) {
        if (const json* v = Get(key)) {
            if (v->is_number_integer())
                into = v->get<int>();
            else
                Wrong(key, "a whole number");
        }
    }
    void Read(const std::string& key, float& into) {
        if (const json* v = Get(key)) {
            if (v->is_number())
                into = v->get<float>();
            else
                Wrong(key, "a number");
        }
    }
    void Read(const std::string& key, std::string& into) {
        if (const json* v = Get(key)) {
            if (v->is_string())
                into = v->get<std::string>();
            else
                Wrong(key, "a text");
        }
    }
    // A list in the file replaces the default list instead of adding to it. Elements that are not
    // texts are logged and left out: ["a", 3, "b"] gives "a" and "b" and one error.
    void Read(const std::string& key, std::vector<std::string>& into) {
        const json* v = Get(key);
        if (!v) return;
        if (!v->is_array()) return Wrong(key, "a list of texts");
        into.clear();
        for (const json& e : *v) {
            if (e.is_string())
                into.push_back(e.get<std::string>());
            else
                Wrong(key, "a list of texts");
        }
    }
    // With two numbers z keeps the value it had: [3, 4] read over (0, 0, 0) gives (3, 4, 0).
    void Read(const std::string& key, glm::vec3& into) {
        const json* v = Get(key);
        if (!v) return;
        if (!v->is_array() || v->size() < 2 || v->size() > 3)
            return Wrong(key, "a list of two or three numbers");
        for (std::size_t i = 0; i < v->size(); ++i) {
            if (!(*v)[i].is_number()) return Wrong(key, "a list of two or three numbers");
            into[static_cast<int>(i)] = (*v)[i].get<float>();
        }
    }

    // All four points are checked before the first is written, so one bad point leaves the whole
    // default route in place and never a mixture.
    void Read(const std::string& key, std::array<glm::vec2, 4>& into) {
        const json* v = Get(key);
        if (!v) return;
        auto point = [](const json& e) { return e.is_array() && e.size() == 2 && e[0].is_number() && e[1].is_number(); };
        if (!v->is_array() || v->size() != 4 || !std::all_of(v->begin(), v->end(), point))
            return Wrong(key, "a list of four points [x, y]");
        for (std::size_t i = 0; i < 4; ++i) into[i] = {(*v)[i][0].get<float>(), (*v)[i][1].get<float>()};
    }

    // The source comes first and the text continues it, so callers phrase `what` as the rest of a
    // sentence: "board/cells.json: a template" with "has no name".
    void Error(const std::string& what) const { log_.Error(source_ + " " + what); }
    void Wrong(const std::string& key, const std::string& expected) const {
        Error("member \"" + key + "\" should be " + expected);
    }
    const std::string& source() const { return source_; }

  private:
    // A reference, not a copy: the JSON value must outlive this reader, whose destructor still
    // walks through it. In Load the parsed file is declared before its reader for that reason.
    const json& j_;
    std::string source_;
    engine::Log& log_;
    std::set<std::string> used_;
};

// An empty result makes Load skip the part that the file describes; only board.json ends the
// loading altogether.
std::optional<json> ReadJson(const std::filesystem::path& path, engine::Log& log) {
    return engine::files::ReadJson(path, &log);
}


// Names match exactly, including case. An empty result lets the caller log the name and keep the
// component's own default type.
std::optional<game::MySpecialPiece::SpecialPiecesTypes> SpecialTypeFromName(const std::string& name) {
    using T = game::MySpecialPiece::SpecialPiecesTypes;
    if (name == "RowCleaner") return T::RowCleaner;
    if (name == "ColumnCleaner") return T::ColumnCleaner;
    if (name == "PaperPlane") return T::PaperPlane;
    if (name == "Bomb") return T::Bomb;
    if (name == "Lighting") return T::Lighting;
    return std::nullopt;
}

}  // namespace

// The content is held by the engine as shared content, so callers get a reference to the same
// object and do not own it.
BoardContent& BoardContent::Of(engine::Engine& engine) {
    BoardContent& c = engine.SharedContent<BoardContent>();
    if (!c.loaded_) c.Load(engine);
    return c;
}

// Gives null for an unknown name without logging; clipNamed in Load adds the error line where a
// file named the sound.
std::shared_ptr<const engine::AudioClip> BoardContent::Clip(const std::string& name) const {
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : it->second;
}

// Finds only templates that makePiece has finished and stored, so during Load the answer depends
// on how far the list has been read.
engine::GameObject* BoardContent::PieceTemplate(const std::string& name) const {
    auto it = pieces.find(name);
    return it == pieces.end() ? nullptr : it->second.get();
}

void BoardContent::Load(engine::Engine& engine) {
    // Set before the reading starts, so files that turn out missing or wrong are not read again at
    // the next call of Of.
    loaded_ = true;
    engine::Log& log = engine.log;
    const std::filesystem::path root = engine.contentDir();
    const std::filesystem::path folder = root / "board";

    // Sounds first: everything else names them.
    if (auto j = ReadJson(folder / "sounds.json", log)) {
        Fields f(*j, "board/sounds.json", log);
        const json* list = f.Get("clips");
        if (!list || !list->is_array()) f.Wrong("clips", "a list of sounds");
        // The conditional produces a temporary list that lives as long as the loop. The readers
        // and pointers into its elements are valid inside the loop, but must not be kept after it.
        // The other lists in this method are walked the same way.
        for (const json& c : list && list->is_array() ? *list : json::array()) {
            Fields cf(c, "board/sounds.json: a sound", log);
            std::string name;
            cf.Read("name", name);
            const json* synthesis = cf.Get("synthesis");
            // The length worked out from the synthesis is only the default: the next read replaces
            // it when the file gives a "length". Without either, the clip has length 0.
            float length = synthesis ? SynthesisLength(*synthesis) : 0.0f;
            cf.Read("length", length);
            // Checked after all the reads, so that a sound without a name is not also reported for
            // having unknown members.
            if (name.empty()) {
                cf.Error("has no name");
                continue;
            }
            // A name that occurs twice keeps the later sound.
            clips[name] = engine::AudioClip::Make(name, length, synthesis ? *synthesis : json::object());
        }
    }
    // An empty name means that no sound was chosen and gives null quietly; a name missing from the
    // clips gives null with an error that says which file used it.
    auto clipNamed = [&](const std::string& name,
                         const std::string& where) -> std::shared_ptr<const engine::AudioClip> {
        if (name.empty()) return nullptr;
        auto c = Clip(name);
        if (!c) log.Error(where + " names the sound \"" + name + "\", which board/sounds.json does not have");
        return c;
    };
    // Reads an animation file when a piece or the plane first names it, and then shares the one
    // controller among all that use it.
    auto controllerNamed = [&](const std::string& name) -> std::shared_ptr<const engine::AnimatorController> {
        if (name.empty()) return nullptr;
        if (auto it = controllers.find(name); it != controllers.end()) return it->second;
        std::shared_ptr<const engine::AnimatorController> made;
        if (auto j = ReadJson(folder / "animations" / (name + ".json"), log)) {
            std::vector<std::string> problems;
            auto c = std::make_shared<engine::AnimatorController>(
                engine::AnimatorController::FromJson(*j, &problems));
            c->name = name;
            // Problems inside a controller are logged, but the controller is still used.
            for (const auto& p : problems) log.Error("board/animations/" + name + ".json: " + p);
            made = c;
        }
        // A null result is stored too, so several pieces that name the same unreadable file cause
        // only one attempt to read it.
        controllers[name] = made;
        return made;
    };

    // The background and the border templates.
    if (auto j = ReadJson(folder / "cells.json", log)) {
        Fields f(*j, "board/cells.json", log);
        const json* list = f.Get("templates");
        if (!list || !list->is_array()) f.Wrong("templates", "a list of templates");
        for (const json& t : list && list->is_array() ? *list : json::array()) {
            Fields tf(t, "board/cells.json: a template", log);
            std::string name, sprite, layer = "Board";
            glm::vec3 offset{0.0f};
            int order = 0;
            tf.Read("name", name);
            tf.Read("sprite", sprite);
            tf.Read("offset", offset);
            tf.Read("layer", layer);
            tf.Read("order", order);
            if (name.empty()) {
                tf.Error("has no name");
                continue;
            }
            engine::GameObject& obj = engine.templates().Create(name);
            // The picture goes on a child, so the authored offset shifts only the look and the
            // root's own position stays free for placing the cell.
            engine::GameObject& look = engine.templates().Create("Sprite", &obj);
            look.transform.localPosition = offset;
            auto& r = look.AddComponent<engine::SpriteRenderer>();
            r.sprite = sprite;
            r.sortingLayerName = layer;
            r.sortingOrder = order;
            cells[name] = &obj;
        }
    }
    // These are the thirteen names that Author looks up. Author leaves a missing one empty without
    // a word, so this is where the gap is logged; a name added there belongs here as well.
    for (const char* needed :
         {"BackgroundPiece", "borderLeft", "borderRight", "borderTop", "borderBottom", "borderTopLeft",
          "borderTopRight", "borderBottomLeft", "borderBottomRight", "borderTopLeftOut", "borderTopRightOut",
          "borderBottomLeftOut", "borderBottomRightOut"})
        if (!cells.count(needed))
            log.Error(std::string("board/cells.json has no template \"") + needed + "\"");

    // The board's settings and its list of piece templates.
    auto board = ReadJson(folder / "board.json", log);
    // Without board.json the settings keep their defaults, and no explosions, pieces, level file
    // or plane are loaded. The sounds and cells read above remain.
    if (!board) return;
    // This reader lives until Load returns, because "PieceTemplates" is asked for much further
    // down. Its unknown members are therefore logged last.
    Fields bf(*board, "board/board.json", log);
    bf.Read("position", settings.position);
    bf.Read("orthographicSize", settings.orthographicSize);
    bf.Read("FillTime", settings.FillTime);
    bf.Read("enableHelp", settings.enableHelp);
    bf.Read("enableIngameBoosters", settings.enableIngameBoosters);
    bf.Read("usePreferenceStore", settings.usePreferenceStore);
    std::string levelFile = "levels.txt", create, clearAll, impossible;
    bf.Read("levelFile", levelFile);
    bf.Read("SpecialPieceCreateAudio", create);
    bf.Read("ClearAllPieceAudio", clearAll);
    bf.Read("impossibleMove", impossible);
    specialPieceCreateAudio = clipNamed(create, "board/board.json");
    clearAllPieceAudio = clipNamed(clearAll, "board/board.json");
    impossibleMove = clipNamed(impossible, "board/board.json");
    std::vector<std::string> match;
    bf.Read("MatchAudios", match);
    // Names without a clip are dropped, so positions can shift: of three names with the second
    // unknown, two clips remain and the third name's clip has index 1.
    for (const auto& m : match)
        if (auto c = clipNamed(m, "board/board.json")) matchAudios.push_back(c);
    // The path starts at the content root and not at the board folder, unlike the other files read
    // here.
    levels = engine::TextAsset::Load(root / levelFile, &log);

    // The explosion templates the special pieces name: a particle effect that removes its
    // copy once it is over.
    if (auto j = ReadJson(folder / "explosions.json", log)) {
        Fields f(*j, "board/explosions.json", log);
        const json* list = f.Get("explosions");
        if (!list || !list->is_array()) f.Wrong("explosions", "a list of explosions");
        for (const json& e : list && list->is_array() ? *list : json::array()) {
            Fields ef(e, "board/explosions.json: an explosion", log);
            std::string name, effect;
            float duration = 1.0f;
            ef.Read("name", name);
            ef.Read("effect", effect);
            ef.Read("duration", duration);
            if (name.empty() || effect.empty()) {
                ef.Error("needs a name and an effect");
                continue;
            }
            // Stored before any piece is read, since makePiece resolves a special piece's
            // "Explosion" in this map.
            engine::GameObject& obj = engine.templates().Create(name);
            auto& fx = obj.AddComponent<engine::ParticleEffect>();
            fx.effect = effect;
            fx.duration = duration;
            obj.AddComponent<game::AutoDestructAfterParticleSystem>();
            explosions[name] = &obj;
        }
    }

    // Each piece template once, however many kinds use it.
    struct Pending {
        game::MyGamePiece* piece;
        std::vector<std::string> family;
        std::string source;
    };
    // Family names wait here until every piece template exists, because a piece may name one that
    // comes later in the list.
    std::vector<Pending> families;
    // Builds the template for one file, or returns the one already built, so two kinds that name
    // the same template share one object. Returns null when the file cannot be read; nothing is
    // stored then, and a later entry with that name tries again.
    auto makePiece = [&](const std::string& templateName) -> engine::GameObject* {
        if (auto* existing = PieceTemplate(templateName)) return existing;
        const std::string source = "board/pieces/" + templateName + ".json";
        auto j = ReadJson(folder / "pieces" / (templateName + ".json"), log);
        if (!j) return nullptr;
        Fields f(*j, source, log);
        std::string name = templateName;
        f.Read("name", name);
        // A different "name" is only reported: the file's name is what the template is created and
        // stored under.
        if (name != templateName) f.Error("is named \"" + name + "\"; a template is named like its file");

        engine::GameObject& obj = engine.templates().Create(templateName);
        game::MyGamePiece* piece = nullptr;
        // The presence of a "special" object decides the component. Either way `piece` points to
        // the part common to both, so the reads after this block serve special and plain pieces
        // alike.
        if (const json* special = f.Get("special")) {
            Fields sf(*special, source + ": \"special\"", log);
            auto& s = obj.AddComponent<game::MySpecialPiece>();
            std::string kind, destroy, explosion;
            sf.Read("SpecialType", kind);
            sf.Read("DestroyAudio", destroy);
            sf.Read("Explosion", explosion);
            // A missing "SpecialType" leaves `kind` empty, which matches no type and is reported
            // like a misspelt one.
            if (auto k = SpecialTypeFromName(kind))
                s.SpecialType = *k;
            else
                sf.Error("has the unknown SpecialType \"" + kind + "\"");
            s.DestroyAudio = clipNamed(destroy, source);
            if (!explosion.empty()) {
                auto it = explosions.find(explosion);
                if (it != explosions.end())
                    s.Explosion = it->second;
                else
                    sf.Error("names the Explosion \"" + explosion + "\", which board/explosions.json does not have");
            }
            obj.AddComponent<game::ClearPieceOnDestroy>();
            obj.AddComponent<engine::AudioSource>().playOnAwake = false;
            piece = &s;
        } else {
            piece = &obj.AddComponent<game::MyGamePiece>();
        }
        f.Read("color", piece->color);
        f.Read("NormalSprites", piece->NormalSprites);
        f.Read("steps", piece->steps);
        f.Read("currentStep", piece->currentStep);
        // A piece with steps starts at the last one, whatever "currentStep" says: three steps give
        // index 2, and the default sprite below is the last step's too. The value from the file
        // counts only when there are no steps.
        if (!piece->steps.empty()) piece->currentStep = static_cast<int>(piece->steps.size()) - 1;
        std::string stepAudio;
        f.Read("stepAudio", stepAudio);
        piece->stepAudio = clipNamed(stepAudio, source);
        f.Read("clearByMatch", piece->clearByMatch);
        f.Read("clearByResetBoard", piece->clearByResetBoard);
        f.Read("moveByFillBoard", piece->moveByFillBoard);
        Pending family{piece, {}, source};
        f.Read("myFamily", family.family);
        // A piece without a family is not queued, and its myFamily stays as the component made it.
        if (!family.family.empty()) families.push_back(std::move(family));

        std::string animatorName;
        f.Read("animator", animatorName);
        f.Read("ClearAnimation", piece->ClearAnimation);
        f.Read("HelpAnimation", piece->HelpAnimation);
        f.Read("HelpAnimationRight", piece->HelpAnimationRight);
        f.Read("HelpAnimationLeft", piece->HelpAnimationLeft);
        f.Read("HelpAnimationTop", piece->HelpAnimationTop);
        f.Read("HelpAnimationBottom", piece->HelpAnimationBottom);
        // Gathered after the reads, so the check covers the values in use, including any default
        // the file did not replace. Pointers avoid copying the six names.
        const std::string* clipsNamed[] = {&piece->ClearAnimation,     &piece->HelpAnimation,
                                           &piece->HelpAnimationRight, &piece->HelpAnimationLeft,
                                           &piece->HelpAnimationTop,   &piece->HelpAnimationBottom};
        // The controller is null both for an empty name and for a file that could not be read, so
        // either case leads to the second branch. Clip names that fail the check are logged but
        // stay on the piece.
        if (auto controller = controllerNamed(animatorName)) {
            obj.AddComponent<engine::Animator>(controller);
            for (const std::string* clip : clipsNamed)
                if (!clip->empty() && !controller->FindState(*clip))
                    f.Error("plays \"" + *clip + "\", which the animations \"" + animatorName +
                            "\" do not have");
        } else {
            for (const std::string* clip : clipsNamed)
                if (!clip->empty()) f.Error("plays \"" + *clip + "\" but has no \"animator\"");
        }

        bool hitArea = true;
        f.Read("hitArea", hitArea);
        if (hitArea) {
            auto& area = obj.AddComponent<engine::HitArea2D>();
            area.size = {1.0f, 1.0f};
            // The same offset as the look and the help sprite get below; change them together, or
            // touches and picture no longer line up.
            area.offset = {0.5f, -0.5f};
        }

        // Child 0 shows the piece; the hints tint "Background For Help" beneath it. A template
        // that never shows (the Empty placeholder, made and destroyed at every fill step) may
        // go without both.
        bool hasLook = true;
        f.Read("look", hasLook);
        // Returns before "sprite" and "helpSprite" are asked for, so a template with "look" false
        // that still gives them has them logged as unknown members. It must be stored here, since
        // the store at the end is not reached.
        if (!hasLook) {
            pieces[templateName] = &obj;
            return &obj;
        }
        // The default picture is the last step, else the first normal sprite, else none. A
        // "sprite" in the file overrides all three.
        std::string sprite = !piece->steps.empty()           ? piece->steps.back()
                             : !piece->NormalSprites.empty() ? piece->NormalSprites.front()
                                                             : std::string();
        f.Read("sprite", sprite);
        // Created before the help object, which makes it child 0; swapping the two would change
        // which child shows the piece.
        engine::GameObject& look = engine.templates().Create("Sprite", &obj);
        look.transform.localPosition = {0.5f, -0.5f, 0.0f};
        auto& r = look.AddComponent<engine::SpriteRenderer>();
        r.sprite = sprite;
        r.sortingLayerName = "Pieces";
        r.sortingOrder = 10;
        std::string helpSprite = "help_glow";
        f.Read("helpSprite", helpSprite);
        engine::GameObject& help = engine.templates().Create("Background For Help", &obj);
        help.transform.localPosition = {0.5f, -0.5f, 0.0f};
        auto& h = help.AddComponent<engine::SpriteRenderer>();
        h.sprite = helpSprite;
        // Alpha 0 keeps the glow invisible until a hint raises it; order 5 puts it under the
        // look's 10 in the same layer.
        h.color = engine::Color(1, 1, 1, 0);
        h.sortingLayerName = "Pieces";
        h.sortingOrder = 5;

        pieces[templateName] = &obj;
        return &obj;
    };

    const json* list = bf.Get("PieceTemplates");
    if (!list || !list->is_array()) bf.Wrong("PieceTemplates", "a list of {\"Type\", \"Template\"}");
    for (const json& e : list && list->is_array() ? *list : json::array()) {
        Fields ef(e, "board/board.json: a PieceTemplates entry", log);
        std::string typeName, templateName;
        ef.Read("Type", typeName);
        ef.Read("Template", templateName);
        auto type = game::PieceTypeNames::FromName(typeName);
        // Count is refused along with unknown names, as it is no kind a piece can have.
        if (!type || *type == game::MyGrid::PieceType::Count) {
            ef.Error("has the unknown Type \"" + typeName + "\"");
            continue;
        }
        engine::GameObject* tmpl = templateName.empty() ? nullptr : makePiece(templateName);
        if (!tmpl) ef.Error("has no usable Template for " + typeName);
        // An entry whose template failed is still added, with a null template, so each known Type
        // in the list keeps its entry and its place.
        pieceTemplates.push_back({*type, tmpl});
    }
    // Members are looked up among the templates built above. A piece file that no PieceTemplates
    // entry uses was never read, so naming it in a family is an error.
    for (const Pending& p : families)
        for (const std::string& member : p.family) {
            engine::GameObject* m = PieceTemplate(member);
            auto* mp = m ? m->GetComponent<game::MyGamePiece>() : nullptr;
            if (mp)
                p.piece->myFamily.emplace_back(mp);
            else
                log.Error(p.source + " has \"" + member +
                          "\" in its family, which is no piece template of the board");
        }

    // The flying paper plane: a piece for its look, and its flight, which starts disabled.
    if (auto j = ReadJson(folder / "plane.json", log)) {
        Fields f(*j, "board/plane.json", log);
        std::string name = "PaperPlaneFlying", sprite = "special_paperplane", animatorName;
        f.Read("name", name);
        f.Read("sprite", sprite);
        f.Read("animator", animatorName);
        engine::GameObject& obj = engine.templates().Create(name);
        auto& look = obj.AddComponent<game::MyGamePiece>();
        look.color = -1;  // counts toward no goal: the plane piece was counted as it left
        auto& flight = obj.AddComponent<game::PaperPlane>();
        f.Read("speedModifier", flight.speedModifier);
        f.Read("controlPointOffsetRange", flight.controlPointOffsetRange);
        f.Read("controlPoints", flight.controlPoints);
        // Zero or less would give no forward speed, so it is logged and replaced by 1.
        if (flight.speedModifier <= 0) {
            f.Wrong("speedModifier", "above 0");
            flight.speedModifier = 1.0f;
        }
        flight.SetEnabled(false);
        engine::GameObject& child = engine.templates().Create("Sprite", &obj);
        auto& r = child.AddComponent<engine::SpriteRenderer>();
        r.sprite = sprite;
        r.sortingLayerName = "Effects";
        r.sortingOrder = 20;
        // The animator sits on the child with the sprite, apart from the flight on the root. A
        // controller without the take-off state is logged and still used.
        if (auto controller = controllerNamed(animatorName)) {
            child.AddComponent<engine::Animator>(controller);
            if (!controller->FindState(game::PaperPlane::kTakeOffState))
                f.Error(std::string("has animations without \"") + game::PaperPlane::kTakeOffState + "\"");
        }
        paperplane = &obj;
    }
}

// Sets only what the grid and the level controller hold themselves; position, orthographicSize and
// matchAudios are not passed on here. The template list is copied, while its entries still refer
// to the shared templates.
void BoardContent::Author(game::MyGrid& grid, game::LevelManager& level) const {
    grid.textFile = levels;
    grid.FillTime = settings.FillTime;
    grid.enableHelp = settings.enableHelp;
    grid.enableIngameBoosters = settings.enableIngameBoosters;
    grid.PieceTemplates = pieceTemplates;
    // Gives an empty reference for a template that cells.json lacks, which Load has already
    // logged.
    auto cell = [this](const char* name) -> engine::Ref<engine::GameObject> {
        auto it = cells.find(name);
        return it == cells.end() ? engine::Ref<engine::GameObject>() : it->second;
    };
    grid.BackgroundPiece = cell("BackgroundPiece");
    grid.borderLeft = cell("borderLeft");
    grid.borderRight = cell("borderRight");
    grid.borderTop = cell("borderTop");
    grid.borderBottom = cell("borderBottom");
    grid.borderTopLeft = cell("borderTopLeft");
    grid.borderTopRight = cell("borderTopRight");
    grid.borderBottomLeft = cell("borderBottomLeft");
    grid.borderBottomRight = cell("borderBottomRight");
    grid.borderTopLeftOut = cell("borderTopLeftOut");
    grid.borderTopRightOut = cell("borderTopRightOut");
    grid.borderBottomLeftOut = cell("borderBottomLeftOut");
    grid.borderBottomRightOut = cell("borderBottomRightOut");
    grid.paperplanePragmatic = paperplane;
    grid.SpecialPieceCreateAudio = specialPieceCreateAudio;
    grid.ClearAllPieceAudio = clearAllPieceAudio;
    grid.impossibleMove = impossibleMove;
    level.usePreferenceStore = settings.usePreferenceStore;
}

}  // namespace app
