/*
 * Picks a course from a saved index and builds it once per scene. FetchComplete copies the two
 * settings from the remote table, or from the prefs, into statics and raises _isDone; SetAbTest
 * then chooses the list, bounds the index, spawns the course and rebuilds the navigation mesh. The
 * first Start after a statics reset leaves that step to Update, while later ones call it directly.
 * IncrementPattern only moves and saves the index, so the new course appears when a later scene's
 * Start reads it.
 */
#include "game/flow/LevelPattern.h"

#include <string>
#include <type_traits>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/platform/prefs.h"
#include "engine/platform/text_format.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/outcome/WinOrDead.h"
#include "sdk/KFRemoteConfig.h"

namespace {

using KiteflySdk::RemoteConfig::KFRemoteConfig;

// Turns whichever alternative the variant holds into log text; anything that is neither string nor
// bool must convert to double.
std::string ValueText(const KiteflySdk::KFValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<V, bool>) {
                // Bool needs its own branch because it would otherwise convert silently to a
                // number and be logged as 1 or 0.
                return v ? "True" : "False";
            } else {
                return eng::FormatShortestDouble(v);
            }
        },
        value);
}

// The remote value of `key`, or `saved` when there is none to trust: no table yet, no such
// key, or a value the getter could not convert (its -1 error answer is not a course choice).
int RemoteOrSaved(const char* key, int saved) {
    const auto& table = KFRemoteConfig::ValuesDictionary();
    if (!table || table->count(key) == 0) return saved;
    const int v = KFRemoteConfig::GetIntValue(key);
    // Any answer but -1 is a real value. For -1 the raw entry decides: a stored -1.0 or the text
    // "-1" is returned as -1, while text that is no number gives the saved value.
    if (v != -1) return v;
    const KiteflySdk::KFValue& raw = table->at(key);
    const bool reallyMinusOne =
        (std::holds_alternative<double>(raw) && std::get<double>(raw) == -1.0) ||
        (std::holds_alternative<std::string>(raw) &&
         eng::ParseInteger(std::get<std::string>(raw)) == -1);
    return reallyMinusOne ? -1 : saved;
}

}  // namespace

void LevelPattern::Awake() {
    // The hook is shared by the process, so this must be paired with the unsubscribe in OnDestroy,
    // or a later fetch would call into a destroyed component.
    KFRemoteConfig::OnValueFetched.Subscribe(this, &LevelPattern::FetchComplete);
}

void LevelPattern::OnDestroy() {
    // The hook lives for the process; this scene's handler goes with the scene.
    KFRemoteConfig::OnValueFetched.Unsubscribe(this, &LevelPattern::FetchComplete);
}

void LevelPattern::Start() {
    _lvl = GameManager::Lvl ? GameManager::Lvl->level : 0;
    _pattern = eng::Prefs::HasKey("patternlevel") ? eng::Prefs::GetInt("patternlevel") : 0;
    _winOrDead.Reset(GetComponent<WinOrDead>());
    _gameManager.Reset(GetComponent<GameManager>());
    // Called by hand because a fetch that finished before Awake subscribed does not reach this
    // instance through the hook. It also raises _isDone, so the next Update calls SetAbTest again,
    // which returns at once if the course is already built.
    FetchComplete();
    if (!FirstTime) {
        FirstTime = true;  // the pattern step runs in this frame's Update
        return;
    }
    PlatosStat = eng::Prefs::GetInt("Plat", 0);
    EndLevelInt = eng::Prefs::GetInt("EndLevel", 1);
    SetAbTest();
    if (EndLevelInt == 0 && eng::Prefs::GetInt("_last_scene_") == 1 && _gameManager) {
        _gameManager->StartLevel();
    }
}

void LevelPattern::Update() {
    if (!_isDone) return;
    // The flag is static and consumed here. A fetch that arrives after the course is built raises
    // it again, but the new values then only take effect in a later scene.
    _isDone = false;
    SetAbTest();
}

void LevelPattern::FetchComplete() {
    // Before the remote-config module has made the table there is nothing to log.
    if (const auto& table = KFRemoteConfig::ValuesDictionary()) {
        for (const auto& [key, value] : *table) eng::Log::Info(key + " : " + ValueText(value));
    }
    const int a = RemoteOrSaved("Plat", eng::Prefs::GetInt("Plat", 0));
    const int e = RemoteOrSaved("EndLevel", eng::Prefs::GetInt("EndLevel", 1));
    // Writing the result back makes the last remote values the fallback for later runs in which no
    // table arrives.
    eng::Prefs::SetInt("Plat", a);
    eng::Prefs::SetInt("EndLevel", e);
    PlatosStat = a;
    EndLevelInt = e;
    _isDone = true;
}

void LevelPattern::SetAbTest() {
    if (pattern_done_) return;  // one course per scene
    pattern_done_ = true;
    _platos = PlatosStat;
    eng::Prefs::SetInt("_last_scene_", 1);
    if (EndLevelTxt) EndLevelTxt->text = EndLevelInt == 1 ? "EndLevel : True" : "EndLevel : False";
    if (_winOrDead) _winOrDead->EndLevelAB = false;
    if (textLevelPattern) textLevelPattern->text = std::to_string(_platos);
    // The list has to be swapped before CheckSavePattern, which bounds the index by the size of
    // levels2.
    if (_platos == 1) levels2 = levels3;
    CheckSavePattern();
    SpawnPattern();
    RebuildNavigation();
    if (firstPlat) firstPlat->SetActive(false);
    OkToLoad = true;
}

void LevelPattern::IncrementPattern(int incrementBy) {
    _pattern += incrementBy;
    CheckSavePattern();
}

void LevelPattern::CheckSavePattern() {
    // Any index outside the list restarts at 0 instead of wrapping by remainder: with 10 courses,
    // 9 plus 1 gives 0, and so do 12 and -1. An empty list also gives 0.
    if (_pattern >= static_cast<int>(levels2.size()) || _pattern < 0) _pattern = 0;
    eng::Prefs::SetInt("patternlevel", _pattern);
}

void LevelPattern::SpawnPattern() {
    // With an empty list the index is 0 and the size test fails, so nothing is spawned; a null
    // entry is skipped the same way.
    if (_pattern < static_cast<int>(levels2.size()) &&
        levels2[static_cast<std::size_t>(_pattern)]) {
        const eng::Prefab& course = *levels2[static_cast<std::size_t>(_pattern)];
        spawnedCourse.Reset(&engine().Instantiate(course));
    }
    RebuildNavigation();
}

void LevelPattern::RebuildNavigation() {
    if (navmeshSurf) navmeshSurf->BuildNavMesh();
}

void LevelPattern::ReloadHome() {
    eng::Prefs::SetInt("_last_scene_", 0);
    GameManager::Reload();
}

void LevelPattern::ResetStatics() {
    // With FirstTime cleared, the next Start counts as the first again and leaves the course to
    // Update.
    FirstTime = false;
    PlatosStat = EndLevelInt = 0;
    _isDone = false;
    OkToLoad = false;
}

eng::Json LevelPattern::DescribeStatics() {
    return {{"FirstTime", FirstTime},
            {"PlatosStat", PlatosStat},
            {"EndLevelInt", EndLevelInt},
            {"_isDone", _isDone},
            {"OkToLoad", OkToLoad}};
}

eng::Json LevelPattern::Describe() const {
    return {{"_lvl", _lvl},
            {"_pattern", _pattern},
            {"_platos", _platos},
            {"courses", levels2.size()},
            {"course", spawnedCourse ? eng::Json(spawnedCourse->name()) : eng::Json(nullptr)},
            {"patternDone", pattern_done_}};
}
