#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/LevelFile.h"
#include "board/LevelManager.h"
#include "board/MyGrid.h"
#include "engine/Engine.h"
#include "engine/Files.h"

namespace game {

namespace {

// The level files an engine has read, split into their levels' lines: a game after game of
// the same level file reads its level without splitting the file again. A file is known by
// its name and its text, so a file edited since (or another of the same name) is split anew.
struct SplitLevelFiles {
    const SplitLevelFile& Of(const engine::TextAsset& asset) {
        for (auto& [name, file] : byName)
            if (name == asset.name) {
                if (file->text() != asset.text) file = std::make_unique<SplitLevelFile>(asset.text);
                return *file;
            }
        byName.emplace_back(asset.name, std::make_unique<SplitLevelFile>(asset.text));
        return *byName.back().second;
    }
    std::vector<std::pair<std::string, std::unique_ptr<SplitLevelFile>>> byName;
};

// The level as the board and its level controller hold it now.
LevelProperties Gather(const MyGrid& grid, const LevelManager* lm) {
    LevelProperties p;
    if (lm) {
        p.levelNumber = lm->levelNumber;
        p.moveNumber = lm->moveNumber;
        p.TwoGoals = lm->TwoGoals;
        p.Goal1Type = lm->Goal1Type;
        p.Goal1Number = lm->Goal1Number;
        p.Goal2Type = lm->Goal2Type;
        p.Goal2Number = lm->Goal2Number;
        p.difficulty = lm->difficulty;
        p.availableNormalPieces = lm->availableNormalPieces;
    }
    p.xDim = grid.xDim;
    p.yDim = grid.yDim;
    p.DeletedPieces = grid.DeletedPieces;
    p.ObstaclesPieces = grid.ObstaclesPieces;
    p.normalPieces = grid.normalPieces;
    return p;
}

void Scatter(const LevelProperties& p, MyGrid& grid, LevelManager* lm) {
    if (lm) {
        lm->moveNumber = p.moveNumber;
        lm->TwoGoals = p.TwoGoals;
        lm->Goal1Type = p.Goal1Type;
        lm->Goal1Number = p.Goal1Number;
        lm->Goal2Type = p.Goal2Type;
        lm->Goal2Number = p.Goal2Number;
        lm->difficulty = p.difficulty;
        lm->availableNormalPieces = p.availableNormalPieces;
    }
    grid.xDim = p.xDim;
    grid.yDim = p.yDim;
    grid.DeletedPieces = p.DeletedPieces;
    grid.ObstaclesPieces = p.ObstaclesPieces;
    grid.normalPieces = p.normalPieces;
}

}  // namespace

void MyGrid::LoadLevelProperties(int LevelNumber) {
    if (!textFile) return;
    LevelManager* lm = GetComponent<LevelManager>();
    LevelProperties p = Gather(*this, lm);
    std::vector<std::string> problems;
    engine().SharedContent<SplitLevelFiles>().Of(*textFile).Read(LevelNumber, p, &problems);
    Scatter(p, *this, lm);
    for (const std::string& problem : problems)
        engine().log.Warning("Level file '" + textFile->name + "', " + problem);
}

void MyGrid::Export() {
    if (engine().dataDir().empty()) {
        engine().log.Warning("MyGrid.Export: the app has no data directory to write " +
                             std::string(kExportFileName));
        return;
    }
    LevelManager* lm = GetComponent<LevelManager>();
    const LevelProperties p = Gather(*this, lm);
    const std::string line = LevelFile::FormatLine(p);
    const auto path = engine().dataDir() / kExportFileName;
    std::string existing;
    if (engine::files::Exists(path)) {
        auto text = engine::files::ReadText(path, &engine().log);
        // A file that cannot be read is left alone: appending to it could repeat a level.
        if (!text) return;
        existing = std::move(*text);
        const std::vector<std::string> lines = LevelFile::ReadAllLines(existing);
        const std::string level = std::to_string(p.levelNumber);
        for (std::size_t i = lines.size(); i-- > 0;) {
            if (LevelFile::SplitFields(lines[i])[0] == level) {
                lineChanger(line, static_cast<int>(i));
                return;
            }
        }
    }
    // A designer's last line without its line end would otherwise run into the new one.
    std::string add = (!existing.empty() && existing.back() != '\n') ? "\n" : "";
    add += line + "\n";
    engine::files::AppendText(path, add, &engine().log);
}

void MyGrid::lineChanger(const std::string& newText, int line_to_edit) {
    if (engine().dataDir().empty()) return;
    const auto path = engine().dataDir() / kExportFileName;
    auto text = engine::files::ReadText(path, &engine().log);
    if (!text) return;
    std::vector<std::string> lines = LevelFile::ReadAllLines(*text);
    if (line_to_edit < 0 || static_cast<std::size_t>(line_to_edit) >= lines.size()) {
        engine().log.Warning("MyGrid.lineChanger: " + std::string(kExportFileName) + " has no line " +
                             std::to_string(line_to_edit));
        return;
    }
    lines[static_cast<std::size_t>(line_to_edit)] = newText;
    engine::files::WriteTextAtomic(path, LevelFile::WriteAllLines(lines), &engine().log);
}

}  // namespace game
