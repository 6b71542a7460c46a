#pragma once
// Chooses the course of this level: the saved pattern index walks through a list of course
// templates, one course per finished level, wrapping round. The remote values "Plat" (which
// list) and "EndLevel" (whether later levels start by themselves) steer it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

namespace eng {
class NavMeshSurface;
}
class GameManager;
class WinOrDead;

class LevelPattern : public eng::Component {
    ENG_COMPONENT(LevelPattern)
public:
    static inline bool FirstTime = false;
    static inline int PlatosStat = 0;
    static inline int EndLevelInt = 0;
    static inline bool _isDone = false;
    static inline bool OkToLoad = false;

    // Course templates (content-owned, live for the process).
    std::vector<const eng::Prefab*> levels2;
    std::vector<const eng::Prefab*> levels3;
    eng::Ref<eng::NavMeshSurface> navmeshSurf;
    eng::Ref<eng::GameObject> firstPlat;
    eng::Ref<eng::ui::Text> textLevelPattern;
    eng::Ref<eng::ui::Text> EndLevelTxt;

    int _lvl = 0;
    int _pattern = 0;
    int _platos = 0;
    eng::Ref<WinOrDead> _winOrDead;
    eng::Ref<GameManager> _gameManager;
    eng::Ref<eng::GameObject> spawnedCourse;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void FetchComplete();
    void SetAbTest();
    void IncrementPattern(int incrementBy);
    void CheckSavePattern();
    void SpawnPattern();
    void ReloadHome();

    static void ResetStatics();
    static eng::Json DescribeStatics();
    eng::Json Describe() const override;

private:
    void RebuildNavigation();
    bool pattern_done_ = false;  // the pattern step has run in this scene
};
